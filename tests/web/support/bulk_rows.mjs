// Many rows at once, written straight into the shop's SQLite file as copies of one saved
// row (through Python's sqlite3: Node 20 has no SQLite of its own), for stories about long
// lists that the API would take minutes to fill one request at a time.
import {spawnSync} from 'node:child_process';
import {join} from 'node:path';

const COPY = `
import sqlite3, sys, uuid
db, table, source, count, prefix = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
con = sqlite3.connect(db, timeout=30)
columns = [r[1] for r in con.execute(f'PRAGMA table_info({table})')]
row = dict(zip(columns, con.execute(f'SELECT * FROM {table} WHERE id = ?', (source,)).fetchone()))
copies = []
for i in range(count):
    copy = dict(row, id=str(uuid.uuid4()), name=f'{prefix} {i:05d}')
    for unique in ('barcode', 'code', 'gtin'):
        if unique in copy: copy[unique] = ''
    copies.append([copy[c] for c in columns])
marks = ', '.join('?' for _ in columns)
with con:
    con.executemany(f'INSERT INTO {table} ({", ".join(columns)}) VALUES ({marks})', copies)
`;

// Adds `count` copies of the row `source_id` of `table`, named "{prefix} 00000" onwards.
export function copy_rows(server, table, source_id, count, prefix) {
  const done = spawnSync(
      'python3',
      ['-c', COPY, join(server.data_dir, 'market.db'), table, source_id, String(count), prefix],
      {encoding: 'utf8'});
  if (done.status !== 0) throw new Error('copying rows failed: ' + done.stderr);
}
