import { HostError, emitToPage, invoke, invokeBytes, invokeRaw, listen, setBridgeTransport, type BridgeRequest } from '../../src/host/bridge';

const enc = new TextEncoder();
const jsonAnswer = (value: unknown, status = 200) => ({
  status,
  contentType: 'application/json',
  body: enc.encode(JSON.stringify(value)),
});

describe('bridge', () => {
  const calls: { command: string; request: BridgeRequest }[] = [];
  afterEach(() => {
    calls.length = 0;
    setBridgeTransport(null);
  });

  it('sends JSON arguments and reads JSON, raw and error answers', async () => {
    setBridgeTransport(async (command, request) => {
      calls.push({ command, request });
      if (command === 'pdf_render') return { status: 200, contentType: 'application/octet-stream', body: Uint8Array.of(37, 80) };
      if (command === 'vault_open') return jsonAnswer('vault не открыт', 400);
      return jsonAnswer(command === 'host_os' ? 'linux' : null);
    });
    expect(await invoke('host_os')).toBe('linux');
    expect(calls[0].request.headers['content-type']).toBe('application/json');
    expect(calls[0].request.body).toBe('{}');
    expect(await invokeBytes('pdf_render', { html: '<p>' })).toEqual(Uint8Array.of(37, 80));
    await expect(invoke('vault_open', { path: '/x' })).rejects.toEqual(new HostError('vault_open', 'vault не открыт'));
    expect(await invoke('shell_ready')).toBeNull();
  });

  it('percent-encodes the headers of raw commands', async () => {
    setBridgeTransport(async (command, request) => {
      calls.push({ command, request });
      return jsonAnswer(null);
    });
    await invokeRaw('vault_write_atomic', Uint8Array.of(1, 2), { 'X-Vault-Path': 'Папка/заметка 1.md' });
    const { request } = calls[0];
    expect(request.headers['content-type']).toBe('application/octet-stream');
    expect(decodeURIComponent(request.headers['x-vault-path'])).toBe('Папка/заметка 1.md');
    expect(request.headers['x-vault-path']).not.toMatch(/[^\x21-\x7e]/);
  });

  it('turns a failed transport into a HostError', async () => {
    setBridgeTransport(async () => {
      throw new TypeError('Load failed');
    });
    await expect(invoke('host_os')).rejects.toMatchObject({ name: 'HostError', message: 'Load failed', command: 'host_os' });
  });

  it('delivers events to listeners and tells the host once per event name', async () => {
    setBridgeTransport(async (command, request) => {
      calls.push({ command, request });
      return jsonAnswer(null);
    });
    const seen: unknown[] = [];
    const stopA = listen('pernoka://open-file', (p) => seen.push(['a', p]));
    const stopB = listen('pernoka://open-file', (p) => seen.push(['b', p]));
    emitToPage('pernoka://open-file', ['/tmp/a.md']);
    stopA();
    emitToPage('pernoka://open-file', ['/tmp/b.md']);
    stopB();
    emitToPage('pernoka://open-file', ['/tmp/c.md']);
    await new Promise((r) => setTimeout(r, 0));
    expect(seen).toEqual([
      ['a', ['/tmp/a.md']],
      ['b', ['/tmp/a.md']],
      ['b', ['/tmp/b.md']],
    ]);
    expect(calls.map((c) => c.command)).toEqual(['plugin:event|listen', 'plugin:event|unlisten']);
  });
});
