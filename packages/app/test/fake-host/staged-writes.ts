/**
 * The host's staged write in the fake host (`vault_write_begin`, `_part`, `_finish`, `_abort`), with
 * the host's texts and rules: a handle serves only the root it was begun in, parts come in order,
 * the finish needs the whole size, and any failure ends the write with the target untouched. Where
 * the host keeps the parts in a temporary file beside the target, the fake keeps them in memory.
 */
import type { BridgeRequest } from '../../src/host/bridge';
import type { FakeFileSystem } from './fake-fs';
import { resolveInVault } from './vault-rules';
import { HostFailure, headersOf, isRawBody } from './wire';

interface StagedWrite {
  root: string;
  target: string;
  parts: Uint8Array[];
  written: number;
}

const unknown = (handle: string) => new HostFailure(`запись не начата или уже закончена: ${handle}`);

export class FakeStagedWrites {
  readonly open = new Map<string, StagedWrite>();

  constructor(
    private readonly fs: FakeFileSystem,
    /** The root a write request names, with the host's refusals. */
    private readonly rootOf: (request: BridgeRequest) => string,
    /** A header of a raw-body command, decoded, with the host's refusal when it is missing. */
    private readonly headerPath: (request: BridgeRequest, name: string) => string,
  ) {}

  commands(): Record<string, (args: Record<string, unknown>, request: BridgeRequest) => unknown> {
    return {
      vault_write_begin: (_args, request) => this.begin(request),
      vault_write_part: (_args, request) => this.part(request),
      vault_write_finish: (_args, request) => this.finish(request),
      vault_write_abort: (_args, request) => {
        const handle = this.handleOf(request);
        if (this.open.get(handle)?.root === this.rootOf(request)) this.open.delete(handle);
        return null;
      },
    };
  }

  private handleOf(request: BridgeRequest): string {
    const handle = headersOf(request)['x-vault-write'];
    if (typeof handle !== 'string' || handle === '') throw new HostFailure('в запросе нет заголовка x-vault-write');
    return handle;
  }

  private numberOf(request: BridgeRequest, name: string): number {
    const value = headersOf(request)[name];
    if (value === undefined) throw new HostFailure(`в запросе нет заголовка ${name}`);
    if (!/^\d+$/.test(value)) throw new HostFailure(`недопустимое число в заголовке ${name}: ${value}`);
    return Number(value);
  }

  /** The open write of the handle in the request's root. */
  private writeOf(request: BridgeRequest, handle: string): StagedWrite {
    const write = this.open.get(handle);
    if (write === undefined || write.root !== this.rootOf(request)) throw unknown(handle);
    return write;
  }

  private begin(request: BridgeRequest): string {
    const relative = this.headerPath(request, 'x-vault-path');
    if (!isRawBody(request)) throw new HostFailure('тело запроса должно быть бинарным');
    if ((request.body as Uint8Array).length > 0) throw new HostFailure('у vault_write_begin нет тела: байты идут в vault_write_part');
    const root = this.rootOf(request);
    const target = resolveInVault(root, relative);
    if (this.open.size >= 8) throw new HostFailure('слишком много незаконченных записей: не больше 8');
    const handle = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');
    this.open.set(handle, { root, target, parts: [], written: 0 });
    return handle;
  }

  private part(request: BridgeRequest): null {
    const handle = this.handleOf(request);
    const offset = this.numberOf(request, 'x-vault-offset');
    if (!isRawBody(request)) throw new HostFailure('тело запроса должно быть бинарным');
    const write = this.writeOf(request, handle);
    if (offset !== write.written) {
      this.open.delete(handle);
      throw new HostFailure(`часть записи не на своём месте: смещение ${offset}, записано ${write.written}`);
    }
    const bytes = (request.body as Uint8Array).slice();
    write.parts.push(bytes);
    write.written += bytes.length;
    return null;
  }

  private finish(request: BridgeRequest): null {
    const handle = this.handleOf(request);
    const size = this.numberOf(request, 'x-vault-size');
    const write = this.writeOf(request, handle);
    this.open.delete(handle);
    if (size !== write.written) throw new HostFailure(`запись не закончена: записано ${write.written} байт из ${size}`);
    const whole = new Uint8Array(write.written);
    let at = 0;
    for (const part of write.parts) {
      whole.set(part, at);
      at += part.length;
    }
    this.fs.writeAtomic(write.target, whole);
    return null;
  }
}
