// A receipt printer on the loopback: every connection's bytes are kept as one receipt.
import net from 'node:net';

export const DRAWER_PULSE = Buffer.from([0x1b, 0x70]);

export class CapturePrinter {
  static async start() {
    const printer = new CapturePrinter();
    await new Promise((resolve) => printer.server.listen(0, '127.0.0.1', resolve));
    printer.port = printer.server.address().port;
    return printer;
  }

  constructor() {
    this.receipts = [];
    this.waiting = [];
    this.server = net.createServer((socket) => {
      const chunks = [];
      socket.on('data', (chunk) => chunks.push(chunk));
      socket.on('end', () => {
        this.receipts.push(Buffer.concat(chunks));
        socket.end();
        this.waiting = this.waiting.filter((w) => !w());
      });
    });
  }

  // The printer settings that send receipts here.
  settings(extra = {}) { return {type: 'network', host: '127.0.0.1', port: this.port, ...extra}; }

  // Resolves with the `count`-th receipt once it has come, or fails after a generous bound.
  receipt(count) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(
          () => reject(new Error(`receipt ${count} never came (${this.receipts.length} came)`)),
          20000);
      const check = () => {
        if (this.receipts.length < count) return false;
        clearTimeout(timer);
        resolve(this.receipts[count - 1]);
        return true;
      };
      if (!check()) this.waiting.push(check);
    });
  }

  stop() { return new Promise((resolve) => this.server.close(resolve)); }
}
