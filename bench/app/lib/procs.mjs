// Process trees, their proportional memory and their page faults, read from /proc.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

function readProc(pid, file) {
  try {
    return readFileSync(`/proc/${pid}/${file}`, 'utf8');
  } catch {
    return null;
  }
}

// A process's /proc/PID/stat: its command name and the fields after it, from the state on ("pid (comm)
// state ppid …": comm may hold spaces and parentheses); null when the process is gone.
function readStat(pid) {
  const stat = readProc(pid, 'stat');
  if (!stat) return null;
  const close = stat.lastIndexOf(')');
  return { name: stat.slice(stat.indexOf('(') + 1, close), fields: stat.slice(close + 2).split(' ') };
}

// Answers [{pid, ppid, name}] for every process visible now.
function allProcesses() {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(entry);
    if (stat) out.push({ pid: Number(entry), ppid: Number(stat.fields[1]), name: stat.name });
  }
  return out;
}

// The process and all its descendants, and the processes that left the tree (daemonised helpers
// such as Chromium's crash handler) but carry `marker` (the launch's own folder) in their
// command line or environment, with their descendants.
export function processTree(rootPid, marker = null) {
  const procs = allProcesses();
  const children = new Map();
  for (const p of procs) {
    if (!children.has(p.ppid)) children.set(p.ppid, []);
    children.get(p.ppid).push(p);
  }
  const seen = new Set();
  const tree = [];
  const visit = (start) => {
    const queue = [start];
    while (queue.length) {
      const p = queue.shift();
      if (seen.has(p.pid)) continue;
      seen.add(p.pid);
      tree.push(p);
      queue.push(...(children.get(p.pid) ?? []));
    }
  };
  const root = procs.find((p) => p.pid === rootPid);
  if (root) visit(root);
  if (marker) {
    for (const p of procs) {
      if (seen.has(p.pid)) continue;
      const text = (readProc(p.pid, 'cmdline') ?? '') + (readProc(p.pid, 'environ') ?? '');
      if (text.includes(marker)) visit(p);
    }
  }
  return tree;
}

// PSS of one process in KiB, or null when it is gone or unreadable.
export function pssKiB(pid) {
  const text = readProc(pid, 'smaps_rollup');
  const match = text && /^Pss:\s+(\d+) kB/m.exec(text);
  return match ? Number(match[1]) : null;
}

// A process's proportional share of its anonymous pages (its heaps) in KiB, 0 when it is gone: unlike
// its PSS, not moved by how many other processes on the machine map the same libraries at the moment.
export function anonKiB(pid) {
  const text = readProc(pid, 'smaps_rollup');
  const match = text && /^Pss_Anon:\s+(\d+) kB/m.exec(text);
  return match ? Number(match[1]) : 0;
}

// A process's name for the breakdown: its command name, with Chromium's process type (Chromium
// rewrites its command line with spaces between the arguments).
function label(p) {
  const type = /(?:^|[\0 ])--type=([^\0 ]+)/.exec(readProc(p.pid, 'cmdline') ?? '');
  return type ? `${p.name} ${type[1]}` : p.name;
}

// Sums PSS over a process tree: {total (KiB), byName: {name: KiB}, pids}.
export function treePss(rootPid, marker = null) {
  const tree = processTree(rootPid, marker);
  let total = 0;
  const byName = {};
  let measured = 0;
  for (const p of tree) {
    const kib = pssKiB(p.pid);
    if (kib === null) continue;
    measured++;
    total += kib;
    const name = label(p);
    byName[name] = (byName[name] ?? 0) + kib;
  }
  return { total, byName, pids: tree.map((p) => p.pid), measured };
}

// Minor page faults and system time (ms) a process tree has taken so far, by command name:
// {name: {faults, systemMs}}. Clock ticks are read as the usual 100 a second.
export function treeFaults(rootPid) {
  const byName = {};
  for (const p of processTree(rootPid)) {
    const fields = readStat(p.pid)?.fields;
    if (!fields) continue;
    const entry = (byName[p.name] ??= { faults: 0, systemMs: 0 });
    entry.faults += Number(fields[7]);
    entry.systemMs += Number(fields[12]) * 10;
  }
  return byName;
}

// What this machine takes for the first write to a page of fresh memory, in µs per 4 KiB page: the
// median of three fresh processes, each writing one byte a page of 256 MiB. Anything that builds a
// large heap (a web view parsing a large file) pays it for every page it touches first.
export function freshPageMicros() {
  const code = `const pages = 65536, b = new Uint8Array(pages * 4096), t = performance.now();
    for (let i = 0; i < b.length; i += 4096) b[i] = 1;
    process.stdout.write(String(((performance.now() - t) * 1000) / pages));`;
  const runs = [0, 1, 2].map(() => Number(execFileSync(process.execPath, ['-e', code]).toString()));
  return runs.sort((a, b) => a - b)[1];
}

// Ends a launched process and whatever it started: SIGTERM first, SIGKILL for what remains.
export async function endTree(child, pids, graceMs = 5000) {
  const alive = (pid) => readProc(pid, 'stat') !== null;
  const signalAll = (signal) => {
    for (const pid of pids) {
      try {
        if (alive(pid)) process.kill(pid, signal);
      } catch {
        // already gone
      }
    }
  };
  const exited = new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once('exit', resolve);
  });
  try {
    child.kill('SIGTERM');
  } catch {
    // already gone
  }
  await Promise.race([exited, new Promise((r) => setTimeout(r, graceMs))]);
  signalAll('SIGKILL');
  await Promise.race([exited, new Promise((r) => setTimeout(r, 1000))]);
}
