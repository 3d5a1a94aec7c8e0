// The baseline's page probe, inlined into index.html by lib/server.mjs. It measures what the
// host's probe (src/platform/bench_probe.cpp) measures, the same way: the first contentful paint
// and the time origin once loaded, then, when the bench asks, round trips of a 1 KB JSON and a
// 1 MB raw body to an echo endpoint. The page's bridge calls go to the server's stand-in.
(() => {
  const realFetch = window.fetch.bind(window);
  const bridge = 'ipc://localhost/';
  window.fetch = (input, init) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    if (url.startsWith(bridge)) return realFetch('/__bench/ipc/' + url.slice(bridge.length), init);
    return realFetch(input, init);
  };
  const report = (phase, value) =>
    realFetch('/__bench/report?phase=' + phase, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(value),
    });

  const paint = async () => {
    const find = () => performance.getEntriesByName('first-contentful-paint')[0];
    const fcp =
      find() ??
      (await new Promise((resolve) => {
        const observer = new PerformanceObserver(() => {
          if (find()) {
            observer.disconnect();
            resolve(find());
          }
        });
        observer.observe({ type: 'paint', buffered: true });
        setTimeout(() => {
          observer.disconnect();
          resolve(find() ?? null);
        }, 5000);
      }));
    const fp = performance.getEntriesByName('first-paint')[0];
    return { timeOrigin: performance.timeOrigin, fcp: fcp ? fcp.startTime : null, fp: fp ? fp.startTime : null };
  };

  const roundTrips = async (calls) => {
    const url = '/__bench/echo';
    const json = JSON.stringify({ text: 'x'.repeat(1024 - 11) });
    const raw = new Uint8Array(1024 * 1024).map((_, i) => i & 255);
    const trip = async (body, type, size) => {
      const start = performance.now();
      const response = await realFetch(url, { method: 'POST', headers: { 'content-type': type }, body });
      const answer = await response.arrayBuffer();
      const took = performance.now() - start;
      if (!response.ok || answer.byteLength !== size)
        throw new Error('echo answered ' + response.status + ', ' + answer.byteLength + ' bytes');
      return took;
    };
    const series = async (body, type, size) => {
      for (let i = 0; i < 10; i++) await trip(body, type, size);
      const out = [];
      for (let i = 0; i < calls; i++) out.push(await trip(body, type, size));
      return out;
    };
    return {
      json: await series(json, 'application/json', json.length),
      raw: await series(raw, 'application/octet-stream', raw.length),
    };
  };

  addEventListener('load', async () => {
    try {
      await report('paint', await paint());
      const { calls } = await (await realFetch('/__bench/go')).json();
      if (calls > 0) await report('result', await roundTrips(calls));
    } catch (err) {
      await report('result', { error: String((err && err.message) || err) });
    }
  });
})();
