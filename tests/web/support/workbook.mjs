// A downloaded workbook: its signature, and its cells read back where openpyxl is installed
// (by tests/support/xlsx_cells.py, the reader the server's own tests use).
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const PYTHON = '/usr/bin/python3';
const READER = resolve(fileURLToPath(new URL('.', import.meta.url)), '../../support/xlsx_cells.py');

export const is_zip = (path) => readFileSync(path).subarray(0, 2).toString('latin1') === 'PK';

export function can_read_workbooks() {
  return spawnSync(PYTHON, ['-c', 'import openpyxl']).status === 0;
}

// The cells of the first sheet as rows of values, from row 1.
export function workbook_rows(path) {
  const done = spawnSync(PYTHON, [READER, path], {encoding: 'utf8'});
  if (done.status !== 0) throw new Error('reading the workbook failed: ' + done.stderr);
  const rows = [];
  for (const cell of JSON.parse(done.stdout).cells) {
    rows[cell.row - 1] = rows[cell.row - 1] || [];
    rows[cell.row - 1][cell.col - 1] = cell.value;
  }
  return rows;
}
