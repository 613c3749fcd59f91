#include "market/api/guards.hpp"

#include "market/config.hpp"
#include "market/core/errors.hpp"

namespace market::api {

app::Guard local_only() {
  return app::Guard{"_local_only", [](const app::ApiRequest&) -> std::any {
                      if (settings().is_cloud()) throw core::HttpError(404);
                      return {};
                    }};
}

}  // namespace market::api
