// The processes of a running app seen from outside: the app process (a child of the driver) and
// the web view's helper processes it started.
import { readdirSync, readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { appBinary } from './app.mjs';

function parentOf(pid) {
  try {
    // The name in parentheses may hold blanks and parentheses itself: the fields after the last ")".
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return fields[0] === 'Z' ? null : Number(fields[1]);
  } catch {
    return null; // gone meanwhile
  }
}

function programOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
  } catch {
    return '';
  }
}

/** The live child processes of `pid`, with the program each runs. */
export function childrenOf(pid) {
  const out = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    if (parentOf(name) === pid) out.push({ pid: Number(name), program: programOf(name) });
  }
  return out;
}

/** The app's own process: the test's child (`launchAttached`) or WebKitWebDriver's. */
export function appProcess(app) {
  if (app.proc) return app.proc.pid;
  const found = childrenOf(app.driver.proc.pid).filter((p) => basename(p.program) === basename(appBinary));
  if (found.length !== 1) throw new Error(`expected one app process, found ${JSON.stringify(found)}`);
  return found[0].pid;
}

/** The pids of the web processes (the pages' own processes) the app runs. */
export function webProcesses(app) {
  return childrenOf(appProcess(app))
    .filter((p) => p.program.endsWith('/WebKitWebProcess'))
    .map((p) => p.pid);
}
