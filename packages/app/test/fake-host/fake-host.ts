/**
 * A stand-in for the desktop host, for page tests: it answers the bridge's wire format with the host's
 * commands and facilities, keeps its vault in an in-memory file system under the host's vault rules
 * and texts, keeps preference stores, records what the page asked for (dialogs, opener, tray,
 * hotkeys, saves, prints) and sends the host's events. It runs inside vitest as the bridge transport
 * and inside a plain browser page behind `fetch` (see install.ts).
 *
 * Where it differs from the real host, it says so next to the command.
 */
import type { BridgeAnswer, BridgeRequest, BridgeTransport } from '../../src/host/bridge';
import { hostEvents } from '../../src/host/events';
import { FakeFileSystem, normalizeAbsolute } from './fake-fs';
import { FakeStores } from './fake-store';
import { FakeStagedWrites } from './staged-writes';
import { decodePathHeader, isPrintableHeader, resolveInVault } from './vault-rules';
import {
  HostFailure,
  argsOf,
  bytesArg,
  errorAnswer,
  headersOf,
  isBytes,
  isRawBody,
  jsonAnswer,
  numberArg,
  optionalBoolArg,
  rawAnswer,
  stringArg,
} from './wire';

/** Answers a JSON value, raw bytes (a Uint8Array), or throws a HostFailure with the error text. */
export type CommandHandler = (args: Record<string, unknown>, request: BridgeRequest) => unknown;

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
  headers: Record<string, string>;
  /** The raw body of a raw-body command. */
  body?: Uint8Array;
  /** `performance.now()` when the call arrived. */
  at: number;
}

export interface FakeHostOptions {
  /** What `host_os` answers (default "linux"). */
  os?: string;
  /** The clock of file times (default the current time). */
  now?: () => number;
}

const MiB = 1024 * 1024;

/**
 * The batch read's raw answer: per path, in order, a status byte (0 bytes follow, 1 an error text
 * follows), a 4-byte little-endian length and the bytes; it stops before an entry that would take the
 * answer past `maxBytes` (default 16 MiB, at most 64 MiB) but always holds at least one entry.
 */
function readFilesAnswer(fs: FakeFileSystem, args: Record<string, unknown>): Uint8Array {
  const paths = args.paths;
  if (!Array.isArray(paths) || paths.length === 0 || !paths.every((p) => typeof p === 'string')) {
    throw new HostFailure('invalid args `paths` for command `plugin:fs|read_files`');
  }
  const asked = args.maxBytes;
  if (asked !== undefined && asked !== null && (typeof asked !== 'number' || !(asked > 0))) {
    throw new HostFailure('invalid args `maxBytes` for command `plugin:fs|read_files`');
  }
  const cap = Math.min(typeof asked === 'number' ? asked : 16 * MiB, 64 * MiB);
  const entries: Uint8Array[] = [];
  let total = 0;
  for (const path of paths as string[]) {
    let status = 0;
    let bytes: Uint8Array;
    try {
      bytes = fs.readFile(path);
    } catch (err) {
      if (!(err instanceof HostFailure)) throw err;
      status = 1;
      bytes = new TextEncoder().encode(err.message);
    }
    const entry = new Uint8Array(5 + bytes.length);
    entry[0] = status;
    new DataView(entry.buffer).setUint32(1, bytes.length, true);
    entry.set(bytes, 5);
    if (entries.length > 0 && total + entry.length > cap) break;
    entries.push(entry);
    total += entry.length;
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const entry of entries) {
    out.set(entry, at);
    at += entry.length;
  }
  return out;
}

const TRAY_FIELDS = ['quickNote', 'open', 'autostart', 'quit', 'tooltip'] as const;

/** A pending answer that never comes (a command that does not answer). */
/** The home folder of the fake's user, as the tests' paths have it. */
export const FAKE_HOME = '/home/user';

/**
 * The host's refusal of a folder as a vault root or an import's source, by its rules over the fake's
 * home (the real host also knows the system and settings folders): the file-system root, the home
 * folder itself, its hidden folders, and a folder that holds the home.
 */
export function refusedRootText(canonical: string): string | null {
  if (canonical === '/') return '/ — системный каталог, в нём нельзя хранить заметки';
  if (canonical === FAKE_HOME) return `${FAKE_HOME} — домашний каталог целиком; выберите папку внутри него`;
  if (FAKE_HOME.startsWith(`${canonical}/`)) return `${canonical} — в нём лежит ${FAKE_HOME}; выберите папку внутри него`;
  if (canonical.startsWith(`${FAKE_HOME}/.`)) return `${canonical} — каталог настроек, в нём нельзя хранить заметки`;
  return null;
}

const never = (): Promise<never> => new Promise<never>(() => undefined);

declare global {
  // The page's bridge module installs this; the fake host delivers events through it, as the host does.
  var __pernokaBridge: { deliver: (name: string, json: string) => void } | undefined;
}

export class FakeHost {
  readonly fs: FakeFileSystem;
  readonly stores: FakeStores;
  readonly calls: RecordedCall[] = [];
  /** The colour the page last gave the window's own background (`window_background`). */
  windowBackground: string | null = null;
  /** Event names the page listens for. */
  readonly listening = new Set<string>();

  vaultRoot: string | null = null;
  /** Second roots granted beside the vault (the sync copy's folder); writes name them in "x-vault-root". */
  readonly secondRoots = new Set<string>();

  /** Answers of the folder and file dialogs, oldest first; none left reads as cancelled (null). */
  readonly dialogAnswers: (string | string[] | null)[] = [];
  /** Pressed labels of message dialogs, oldest first; none left presses the last button. */
  readonly messageAnswers: string[] = [];
  readonly opened: { kind: 'url' | 'path'; target: string }[] = [];
  readonly window = { maximized: false, minimized: false, closeRequests: 0, width: 1280, height: 832 };
  readonly hotkeys = new Set<string>();
  /** Accelerators the system refuses, with the reason the host puts after the colon. */
  readonly refusedHotkeys = new Map<string, string>();
  tray: Record<string, string> | null = null;
  shellReadyCount = 0;
  restarts = 0;
  readonly savedFiles: { name: string; data: Uint8Array }[] = [];
  /** Outcomes of save dialogs, oldest first; none left reads as saved (true). */
  readonly saveAnswers: boolean[] = [];
  readonly printed: string[] = [];
  /** Own-scheme links waiting for `auth_take`. */
  pendingLinks: string[] = [];
  /** Files the host announced in "pernoka://open-file", readable through `read_opened_file`. */
  readonly openedFiles = new Map<string, Uint8Array | null>();
  readonly hello = { available: false, secrets: new Map<string, Uint8Array>() };

  private readonly heldOpenFiles: string[][] = [];
  private readonly overrides = new Map<string, CommandHandler>();
  private readonly commands: Record<string, CommandHandler>;
  /** Large files written in parts (`vault_write_begin` and the rest); open writes in `open`. */
  readonly stagedWrites: FakeStagedWrites;

  constructor(private readonly options: FakeHostOptions = {}) {
    this.fs = new FakeFileSystem(options.now);
    this.stores = new FakeStores((change) => this.emit(hostEvents.storeChange, change));
    this.stagedWrites = new FakeStagedWrites(this.fs, (request) => this.writeRoot(request), (request, name) => this.headerPath(request, name));
    this.commands = { ...this.hostCommands(), ...this.stagedWrites.commands(), ...this.facilityCommands() };
  }

  /** The transport to hand to `setBridgeTransport`. */
  readonly transport: BridgeTransport = (command, request) => this.handle(command, request);

  /** Replaces a command's behaviour (null restores it). */
  override(command: string, handler: CommandHandler | null): void {
    if (handler) this.overrides.set(command, handler);
    else this.overrides.delete(command);
  }

  /** Names of the commands called so far, in order. */
  commandNames(): string[] {
    return this.calls.map((call) => call.command);
  }

  async handle(command: string, request: BridgeRequest): Promise<BridgeAnswer> {
    const raw = isRawBody(request);
    let args: Record<string, unknown>;
    try {
      args = argsOf(request);
    } catch {
      return errorAnswer(`${command}: аргументы не в JSON`);
    }
    this.calls.push({
      command,
      at: performance.now(),
      args,
      headers: headersOf(request),
      ...(raw ? { body: (request.body as Uint8Array).slice() } : {}),
    });
    const handler = this.overrides.get(command) ?? this.commands[command];
    if (!handler) return errorAnswer(`неизвестная команда ${command}`);
    try {
      const value = await handler(args, request);
      return isBytes(value) ? rawAnswer(value) : jsonAnswer(value);
    } catch (err) {
      if (err instanceof HostFailure) return errorAnswer(err.message);
      throw err;
    }
  }

  /**
   * Sends an event to the page when it listens for it; answers whether it was delivered. Like the
   * host, events nobody listens for are lost, except "pernoka://open-file", held until a listener comes.
   */
  emit(event: string, payload: unknown = null): boolean {
    if (!this.listening.has(event)) {
      if (event === hostEvents.openFile && Array.isArray(payload)) this.heldOpenFiles.push(payload as string[]);
      return false;
    }
    const json = JSON.stringify(payload ?? null);
    // The host's events arrive on their own turn, never inside the call that caused them.
    void Promise.resolve().then(() => globalThis.__pernokaBridge?.deliver(event, json));
    return true;
  }

  /** Files opened from the system: announced to the page and readable through `read_opened_file`. */
  openFiles(files: Record<string, string | Uint8Array | null>): void {
    for (const [path, content] of Object.entries(files)) {
      this.openedFiles.set(path, typeof content === 'string' ? new TextEncoder().encode(content) : content);
    }
    this.emit(hostEvents.openFile, Object.keys(files));
  }

  /** Grants a second root beside the vault, as the host does for the sync copy's folder. */
  grantSecondRoot(path: string): string {
    const root = normalizeAbsolute(path);
    this.fs.addDir(root);
    this.secondRoots.add(root);
    this.regrant();
    return root;
  }

  /** Resizes the window as the user would, with the resize event. */
  resizeWindow(width: number, height: number, maximized = this.window.maximized): void {
    Object.assign(this.window, { width, height, maximized });
    this.emit(hostEvents.windowResized, { width, height });
  }

  /** The grants follow the roles: the vault's root and the second roots; nothing else stays open. */
  private regrant(): void {
    this.fs.grants.clear();
    if (this.vaultRoot) this.fs.grants.add(this.vaultRoot);
    for (const root of this.secondRoots) this.fs.grants.add(root);
  }

  private hostCommands(): Record<string, CommandHandler> {
    return {
      host_os: () => this.options.os ?? 'linux',
      shell_ready: () => {
        this.shellReadyCount++;
        return null;
      },
      tray_init: (args) => {
        const labels = args.labels as Record<string, unknown> | undefined;
        if (!labels || typeof labels !== 'object') throw new HostFailure('invalid args `labels` for command `tray_init`');
        for (const field of TRAY_FIELDS) {
          if (typeof labels[field] !== 'string') throw new HostFailure(`missing field \`${field}\``);
        }
        this.tray = Object.fromEntries(TRAY_FIELDS.map((field) => [field, labels[field] as string]));
        return null;
      },
      window_background: (args) => {
        this.windowBackground = stringArg(args, 'color', 'window_background');
        return null;
      },
      vault_open: (args) => this.vaultOpen(stringArg(args, 'path', 'vault_open')),
      vault_root: () => this.vaultRoot,
      vault_write_atomic: (_args, request) => this.vaultWrite(request),
      vault_write_batch: (_args, request) => this.vaultWriteBatch(request),
      vault_grant_root: (args) => this.grantRoot(args),
      vault_copy_root: () => [...this.secondRoots][0] ?? null,
      hotkey_register: (args) => {
        const accelerator = stringArg(args, 'accelerator', 'hotkey_register');
        const refusal = this.refusedHotkeys.get(accelerator);
        if (refusal !== undefined) throw new HostFailure(`не удалось занять сочетание ${accelerator}: ${refusal}`);
        this.hotkeys.add(accelerator);
        return null;
      },
      hotkey_unregister: (args) => {
        this.hotkeys.delete(stringArg(args, 'accelerator', 'hotkey_unregister'));
        return null;
      },
      // The real host asks the system's keyring and the user; the fake keeps secrets in memory.
      hello_available: () => this.hello.available,
      hello_enroll: (args) => {
        const keyId = stringArg(args, 'keyId', 'hello_enroll');
        const secret = bytesArg(args, 'secret', 'hello_enroll');
        if (!this.hello.available) throw new HostFailure('Windows Hello не подтвердил личность');
        this.hello.secrets.set(keyId, secret);
        return null;
      },
      hello_unlock: (args) => {
        const secret = this.hello.secrets.get(stringArg(args, 'keyId', 'hello_unlock'));
        return secret ? Array.from(secret) : null;
      },
      hello_remove: (args) => {
        this.hello.secrets.delete(stringArg(args, 'keyId', 'hello_remove'));
        return null;
      },
      read_opened_file: (args) => {
        const path = stringArg(args, 'path', 'read_opened_file');
        // Like the host, only files it announced itself are read.
        if (!this.openedFiles.has(path)) throw new HostFailure(`${path}: файл не передавался приложению`);
        const data = this.openedFiles.get(path);
        return data ? Array.from(data) : null;
      },
      save_file: (_args, request) => {
        const name = this.headerPath(request, 'x-save-name');
        if (!isRawBody(request)) throw new HostFailure('тело запроса должно быть бинарным');
        this.savedFiles.push({ name, data: (request.body as Uint8Array).slice() });
        return this.saveAnswers.shift() ?? true;
      },
      // The real host prints in a hidden web view; the fake answers a small PDF of its own.
      pdf_render: (args) => {
        this.printed.push(stringArg(args, 'html', 'pdf_render'));
        return new TextEncoder().encode('%PDF-1.4\n%fake host\n%%EOF\n');
      },
      auth_take: () => {
        const links = this.pendingLinks;
        this.pendingLinks = [];
        return links;
      },
    };
  }

  private facilityCommands(): Record<string, CommandHandler> {
    const fs = this.fs;
    const path = (args: Record<string, unknown>, command: string) => stringArg(args, 'path', command);
    const rid = (args: Record<string, unknown>, command: string) => numberArg(args, 'rid', command);
    const key = (args: Record<string, unknown>, command: string) => stringArg(args, 'key', command);
    const label = (args: Record<string, unknown>, command: string) => {
      const name = stringArg(args, 'label', command);
      if (name !== 'main') throw new HostFailure(`нет окна ${name}`);
    };
    return {
      'plugin:event|listen': (args) => {
        const event = stringArg(args, 'event', 'plugin:event|listen');
        this.listening.add(event);
        if (event === hostEvents.openFile) {
          for (const paths of this.heldOpenFiles.splice(0)) this.emit(event, paths);
        }
        return null;
      },
      'plugin:event|unlisten': (args) => {
        this.listening.delete(stringArg(args, 'event', 'plugin:event|unlisten'));
        return null;
      },
      'plugin:store|load': (args) => this.stores.load(path(args, 'plugin:store|load')),
      'plugin:store|get': (args) => this.stores.get(rid(args, 'plugin:store|get'), key(args, 'plugin:store|get')),
      'plugin:store|set': (args) => {
        this.stores.set(rid(args, 'plugin:store|set'), key(args, 'plugin:store|set'), args.value);
        return null;
      },
      'plugin:store|delete': (args) => this.stores.delete(rid(args, 'plugin:store|delete'), key(args, 'plugin:store|delete')),
      'plugin:store|has': (args) => this.stores.has(rid(args, 'plugin:store|has'), key(args, 'plugin:store|has')),
      'plugin:store|keys': (args) => this.stores.keys(rid(args, 'plugin:store|keys')),
      'plugin:store|entries': (args) => this.stores.entries(rid(args, 'plugin:store|entries')),
      'plugin:store|save': () => null,
      'plugin:fs|exists': (args) => fs.exists(path(args, 'plugin:fs|exists')),
      'plugin:fs|mkdir': (args) => {
        fs.mkdir(path(args, 'plugin:fs|mkdir'), optionalBoolArg(args, 'recursive', 'plugin:fs|mkdir'));
        return null;
      },
      'plugin:fs|read_dir': (args) => fs.readDir(path(args, 'plugin:fs|read_dir')),
      'plugin:fs|read_file': (args) => fs.readFile(path(args, 'plugin:fs|read_file')),
      'plugin:fs|read_tree': (args) => fs.readTree(path(args, 'plugin:fs|read_tree')),
      'plugin:fs|read_files': (args) => readFilesAnswer(fs, args),
      'plugin:fs|remove': (args) => {
        fs.remove(path(args, 'plugin:fs|remove'), optionalBoolArg(args, 'recursive', 'plugin:fs|remove'));
        return null;
      },
      'plugin:fs|rename': (args) => {
        fs.rename(stringArg(args, 'oldPath', 'plugin:fs|rename'), stringArg(args, 'newPath', 'plugin:fs|rename'));
        return null;
      },
      'plugin:fs|stat': (args) => fs.stat(path(args, 'plugin:fs|stat')),
      'plugin:dialog|open': () => (this.dialogAnswers.length > 0 ? this.dialogAnswers.shift()! : null),
      // The folder picked becomes readable, read only, until the next pick (a cancel ends it too).
      'plugin:dialog|open_import_folder': () => {
        this.fs.readGrants.clear();
        const answer = this.dialogAnswers.length > 0 ? this.dialogAnswers.shift()! : null;
        if (typeof answer !== 'string') return null;
        const canonical = normalizeAbsolute(answer);
        if (!this.fs.isDir(canonical)) throw new HostFailure(`не удалось открыть каталог ${answer}: No such file or directory (os error 2)`);
        const refused = refusedRootText(canonical);
        if (refused !== null) throw new HostFailure(refused);
        this.fs.readGrants.add(canonical);
        return canonical;
      },
      'plugin:dialog|message': (args) => {
        stringArg(args, 'message', 'plugin:dialog|message');
        const buttons = Array.isArray(args.buttons) ? (args.buttons as unknown[]).filter((b) => typeof b === 'string') : [];
        return this.messageAnswers.shift() ?? (buttons.length > 0 ? buttons[buttons.length - 1] : 'Ok');
      },
      'plugin:opener|open_url': (args) => {
        const url = stringArg(args, 'url', 'plugin:opener|open_url');
        if (!/^(mailto|tel|https?):/i.test(url)) throw new HostFailure(`ссылка не открывается: ${url}`);
        this.opened.push({ kind: 'url', target: url });
        return null;
      },
      // The real host also refuses programs and scripts; the fake only keeps the path inside the roots.
      'plugin:opener|open_path': (args) => {
        const target = path(args, 'plugin:opener|open_path');
        if (!fs.exists(target)) throw new HostFailure(`${target}: No such file or directory (os error 2)`);
        this.opened.push({ kind: 'path', target });
        return null;
      },
      'plugin:process|restart': () => {
        this.restarts++;
        return never();
      },
      'plugin:window|minimize': (args) => {
        label(args, 'plugin:window|minimize');
        this.window.minimized = true;
        return null;
      },
      'plugin:window|toggle_maximize': (args) => {
        label(args, 'plugin:window|toggle_maximize');
        this.resizeWindow(this.window.width, this.window.height, !this.window.maximized);
        return null;
      },
      'plugin:window|close': (args) => {
        label(args, 'plugin:window|close');
        this.window.closeRequests++;
        return null;
      },
      'plugin:window|start_dragging': (args) => {
        label(args, 'plugin:window|start_dragging');
        return null;
      },
      'plugin:window|is_maximized': (args) => {
        label(args, 'plugin:window|is_maximized');
        return this.window.maximized;
      },
    };
  }

  /**
   * Makes a folder the vault. The real host resolves links with realpath; the fake file system has
   * none, so the lexical normal form is the canonical one.
   */
  private vaultOpen(folder: string): string {
    const canonical = normalizeAbsolute(folder);
    if (!folder.startsWith('/') || (!this.fs.isDir(canonical) && this.fs.fileAt(canonical) === null)) {
      throw new HostFailure(`не удалось открыть каталог ${folder}: No such file or directory (os error 2)`);
    }
    if (!this.fs.isDir(canonical)) throw new HostFailure(`${canonical} — не каталог`);
    const refused = refusedRootText(canonical);
    if (refused !== null) throw new HostFailure(refused);
    this.vaultRoot = canonical;
    this.regrant();
    return canonical;
  }

  /**
   * `vault_grant_root`: the copy's folder becomes the one second root (checked as `vault_open`
   * checks), or null ends the copy's role. A missing key is an argument error, as on the host.
   */
  private grantRoot(args: Record<string, unknown>): string | null {
    if (!('path' in args)) throw new HostFailure('invalid args `path` for command `vault_grant_root`');
    if (args.path === null) {
      this.secondRoots.clear();
      this.regrant();
      return null;
    }
    const folder = stringArg(args, 'path', 'vault_grant_root');
    const canonical = normalizeAbsolute(folder);
    if (!folder.startsWith('/') || (!this.fs.isDir(canonical) && this.fs.fileAt(canonical) === null)) {
      throw new HostFailure(`не удалось открыть каталог ${folder}: No such file or directory (os error 2)`);
    }
    if (!this.fs.isDir(canonical)) throw new HostFailure(`${canonical} — не каталог`);
    const refused = refusedRootText(canonical);
    if (refused !== null) throw new HostFailure(refused);
    this.secondRoots.clear();
    this.secondRoots.add(canonical);
    this.regrant();
    return canonical;
  }

  /** A percent-encoded header of a raw-body command, decoded as the host decodes it. */
  private headerPath(request: BridgeRequest, name: string): string {
    const value = headersOf(request)[name];
    if (!isPrintableHeader(value)) throw new HostFailure(`в запросе нет заголовка ${name}`);
    return decodePathHeader(value);
  }

  private vaultWrite(request: BridgeRequest): { size: number; mtime: number | null } {
    const relative = this.headerPath(request, 'x-vault-path');
    if (!isRawBody(request)) throw new HostFailure('тело запроса должно быть бинарным');
    const root = this.writeRoot(request);
    const target = resolveInVault(root, relative);
    this.fs.writeAtomic(target, request.body as Uint8Array);
    // As the real host: the new file's size and time.
    const stat = this.fs.stat(target);
    return { size: stat.size, mtime: stat.mtime };
  }

  /** As the real host's batch: each file as `vault_write_atomic` writes one; "keep" leaves a file that is there. */
  private vaultWriteBatch(request: BridgeRequest): unknown[] {
    const existing = headersOf(request)['x-vault-existing'];
    if (existing !== undefined && existing !== 'keep' && existing !== 'replace') {
      throw new HostFailure(`недопустимое значение заголовка x-vault-existing: ${existing} (нужно keep или replace)`);
    }
    if (!isRawBody(request)) throw new HostFailure('тело запроса должно быть бинарным');
    const root = this.writeRoot(request);
    const body = request.body as Uint8Array;
    const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
    const entries: { path: string; data: Uint8Array }[] = [];
    for (let at = 0; at < body.length; ) {
      const start = at;
      const part = () => {
        if (body.length - at < 4 || body.length - at - 4 < view.getUint32(at, true)) {
          throw new HostFailure(`пакет записи повреждён: файл ${entries.length + 1} обрывается (байт ${start})`);
        }
        const length = view.getUint32(at, true);
        const bytes = body.subarray(at + 4, at + 4 + length);
        at += 4 + length;
        return bytes;
      };
      const path = new TextDecoder().decode(part());
      entries.push({ path, data: part() });
    }
    if (entries.length === 0) throw new HostFailure('пакет записи пуст');
    return entries.map(({ path, data }) => {
      try {
        const target = resolveInVault(root, path);
        if (existing === 'keep' && this.fs.exists(target)) return { exists: true };
        this.fs.writeAtomic(target, data);
        const stat = this.fs.stat(target);
        return { size: stat.size, mtime: stat.mtime };
      } catch (error) {
        return { error: error instanceof Error ? error.message : String(error) };
      }
    });
  }

  private writeRoot(request: BridgeRequest): string {
    const named = headersOf(request)['x-vault-root'];
    if (named === undefined) {
      if (!this.vaultRoot) throw new HostFailure('vault не открыт');
      return this.vaultRoot;
    }
    const root = normalizeAbsolute(decodePathHeader(named));
    // The fake's own wording: the host's text for a root it never granted is the host's to choose.
    if (!this.secondRoots.has(root)) throw new HostFailure(`каталог не открыт для записи: ${root}`);
    return root;
  }
}
