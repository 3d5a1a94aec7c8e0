// What a bench of the real app under WebKitWebDriver needs before it can start; null when all is there.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

export function driverBenchMissing(binary) {
  if (!existsSync(binary)) return `${binary} is missing (build the host first)`;
  if (!process.env.DISPLAY) return 'no $DISPLAY (run it under xvfb-run, as scripts/bench.sh does)';
  try {
    execFileSync('which', ['WebKitWebDriver']);
  } catch {
    return 'WebKitWebDriver is missing (apt-get install webkit2gtk-driver)';
  }
  return null;
}
