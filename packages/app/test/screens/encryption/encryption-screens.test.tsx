import { act, configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import '../../../../editor/test/jsdom-layout';
import { HelloBridge } from '../../../src/host/hello';
import { NoteEditorScreen, noteEditorSlots } from '../../../src/screens/editor';
import { AutoLockChip, EncryptNoteSheet, LockedNoteView, NoteSheet, RemoveEncryptionDialog, passwordStrength } from '../../../src/screens/encryption';
import type { NoteRecord } from '../../../src/model';
import { bootEncrypted, vaultWithNotes, type CryptoHarness } from '../../controller/encryption-harness';
import { buttonLabel, mountWithApp, renderWithApp } from '../../shell/render';

const PW = 'верный-пароль';
// Key derivations take their time on a loaded machine: waiting is about being stuck, not speed.
configure({ asyncUtilTimeout: 5000 });
let open: CryptoHarness[] = [];
async function boot(...args: Parameters<typeof bootEncrypted>) {
  const h = await bootEncrypted(...args);
  open.push(h);
  return h;
}
afterEach(() => {
  for (const h of open) h.controller.dispose();
  open = [];
  vi.useRealTimers();
});

const field = (name: string) => screen.getByLabelText(name, { selector: 'input' }) as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const type = (input: HTMLInputElement, text: string) => fireEvent.change(input, { target: { value: text } });

/** A Hello bridge whose host answers from memory, and a preference that says the switch is on. */
function withHello(h: CryptoHarness, secret: Uint8Array | null, confirmation: 'keyring' | 'biometric' = 'keyring') {
  const bridge = new HelloBridge(confirmation);
  bridge.isAvailable = async () => true;
  bridge.unlock = async () => secret?.slice() ?? null;
  bridge.remove = vi.fn(async () => undefined);
  bridge.enroll = async () => undefined;
  (h.host.platform as { biometrics: HelloBridge | null }).biometrics = bridge;
  return bridge;
}

describe('password strength', () => {
  it.each([
    ['abcdefg', 0],
    ['abcdefgh', 1],
    ['abcdefghijkl', 2],
    ['abcdefg!1', 2],
    ['abcdefghij!1', 3],
    ['abcdefgh!', 1],
    ['пароль№42', 2],
  ])('%s → %d', (password, strength) => expect(passwordStrength(password)).toBe(strength));
});

describe('the locked note', () => {
  async function lockedView(files?: Record<string, string>, prepare?: (h: CryptoHarness) => void) {
    const h = await boot(await vaultWithNotes(PW, files ?? { 'a.md': '# A\n\nтекст' }));
    prepare?.(h);
    const unlocked = vi.fn();
    const view = await mountWithApp(<LockedNoteView path="a.md.enc" title="A" onUnlocked={unlocked} />, h.controller);
    return { h, unlocked, view };
  }

  it('shows the wrong-password text until the field is edited, then unlocks with the right password', async () => {
    const { unlocked } = await lockedView();
    type(field('Пароль'), 'не тот');
    fireEvent.keyDown(field('Пароль'), { key: 'Enter' });
    expect((await screen.findByRole('status')).textContent).toContain('Пароль не подошёл');
    expect(field('Пароль').value).toBe('');
    type(field('Пароль'), PW);
    expect(screen.queryByRole('status')).toBeNull();
    fireEvent.click(button('Разблокировать'));
    await waitFor(() => expect(unlocked).toHaveBeenCalledWith('# A\n\nтекст'));
  });

  it('tells a damaged file apart and counts no failure', async () => {
    const { h } = await lockedView(undefined, () => undefined);
    const bytes = (await h.storage.read('a.md.enc'))!.slice();
    bytes[bytes.length - 5] ^= 0xff;
    await h.storage.write('a.md.enc', bytes);
    type(field('Пароль'), PW);
    fireEvent.click(button('Разблокировать'));
    expect((await screen.findByRole('status')).textContent).toContain('Файл заметки повреждён или не читается — дело не в пароле. Попытка не засчитана');
    expect(h.controller.getState().failedAttempts).toBe(0);
  });

  it('after five wrong passwords waits with the field disabled and counts the seconds down', async () => {
    const { h } = await lockedView();
    for (let n = 0; n < 4; n++) await h.controller.tryUnlock('a.md.enc', `wrong-${n}`);
    type(field('Пароль'), 'wrong-5');
    fireEvent.click(button('Разблокировать'));
    await screen.findByText('Попробуйте через 30 секунд');
    expect(field('Пароль').disabled).toBe(true);
    expect(button('Разблокировать').disabled).toBe(true);
    await act(async () => h.clock.advance(9_000));
    await screen.findByText('Попробуйте через 21 секунду', {}, { timeout: 2000 });
    await act(async () => h.clock.advance(21_000));
    await waitFor(() => expect(field('Пароль').disabled).toBe(false), { timeout: 2000 });
    expect(screen.queryByText(/Попробуйте через/)).toBeNull();
  });

  it('shows the note’s hint', async () => {
    const h = await boot(await vaultWithNotes(PW, {}, { 'b.md': 'текст' }));
    expect(await h.controller.unlockVault(PW)).toBe('ok');
    expect(await h.controller.encryptNote('b.md', 'кличка кота')).toBe('b.md.enc');
    h.controller.lockAll();
    await mountWithApp(<LockedNoteView path="b.md.enc" title="b" onUnlocked={() => undefined} />, h.controller);
    await screen.findByText('Подсказка: кличка кота');
  });

  it('opens the keyring sheet at once when the switch is on, and a stale key turns itself off', async () => {
    const { h, unlocked } = await lockedView(undefined, (h) => {
      withHello(h, new Uint8Array(32).fill(7));
      h.host.prefs.values.set('security.biometrics', true);
    });
    const sheet = await screen.findByRole('dialog', { name: 'Открыть ключом из связки ключей' });
    expect(within(sheet).queryByText(/отпечат/i)).toBeNull();
    fireEvent.click(within(sheet).getByRole('button', { name: 'Открыть ключом из связки' }));
    expect(await screen.findByText(/Ключ из связки больше не подходит/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Открыть ключом из связки' })).toBeNull();
    expect(h.host.prefs.values.get('security.biometrics')).toBe(false);
    expect(unlocked).not.toHaveBeenCalled();
  });

  it('shows no keyring button and no sheet where the host offers none', async () => {
    await lockedView(undefined, (h) => h.host.prefs.values.set('security.biometrics', true));
    await act(async () => undefined);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('button', { name: /связк|отпечат/ })).toBeNull();
  });
});

describe('the editor screen with the encryption screens in its slots', () => {
  afterEach(() => {
    for (const key of Object.keys(noteEditorSlots)) delete noteEditorSlots[key as keyof typeof noteEditorSlots];
  });

  it('shows the unlocked note’s title and body in the editor, with the chip, even though the lock view is gone by the time the text comes', async () => {
    Object.assign(noteEditorSlots, { lockedNoteView: LockedNoteView, autoLockChip: AutoLockChip });
    const h = await boot(await vaultWithNotes(PW, { 'a.md': '# Заголовок\n\nтело заметки' }));
    const view = await mountWithApp(<NoteEditorScreen path="a.md.enc" />, h.controller);
    type(await screen.findByLabelText('Пароль', { selector: 'input' }), PW);
    fireEvent.click(button('Разблокировать'));
    await waitFor(() => expect(view.container.querySelector('.cm-content')?.textContent).toContain('тело заметки'));
    expect((screen.getByRole('textbox', { name: 'Название заметки' }) as HTMLInputElement).value).toBe('Заголовок');
    // The harness's clock is not the page's: only the chip's presence is told here.
    expect(view.container.querySelector('.pa-editor__column .pa-chip[role="status"]')).not.toBeNull();
  });

  it('opens a note that is unlocked already (just encrypted) with its text, not the empty record', async () => {
    Object.assign(noteEditorSlots, { lockedNoteView: LockedNoteView });
    const h = await boot({ 'a.md': '# Заголовок\n\nтело заметки' });
    await h.controller.setVaultPassword(PW);
    expect(await h.controller.encryptNote('a.md')).toBe('a.md.enc');
    const view = await mountWithApp(<NoteEditorScreen path="a.md.enc" />, h.controller);
    await waitFor(() => expect(view.container.querySelector('.cm-content')?.textContent).toContain('тело заметки'));
    expect((screen.getByRole('textbox', { name: 'Название заметки' }) as HTMLInputElement).value).toBe('Заголовок');
  });
});

describe('the auto-lock chip', () => {
  it.each([
    [10 * 60_000, 'Расшифровано · закроется через 10 мин', true],
    [89_000, 'Расшифровано · закроется через 1 мин', true],
    [31_000, 'Расшифровано · закроется через 1 мин', true],
    [30_000, 'Закроется через 30 секунд', false],
  ])('%d ms left → %s', (left, text, success) => {
    vi.useFakeTimers({ now: 1_000_000 });
    renderWithApp(<AutoLockChip lockAt={1_000_000 + left} />);
    const chip = screen.getByRole('status');
    expect(chip.textContent).toContain(text);
    expect(chip.classList.contains('pa-chip--success')).toBe(success);
  });

  it('follows the clock, and shows nothing while auto-lock is off', () => {
    vi.useFakeTimers({ now: 0 });
    const view = renderWithApp(<AutoLockChip lockAt={40_000} />);
    expect(screen.getByRole('status').textContent).toContain('1 мин');
    act(() => vi.advanceTimersByTime(10_000));
    expect(screen.getByRole('status').textContent).toContain('Закроется через 30 секунд');
    view.rerender(<AutoLockChip lockAt={Number.POSITIVE_INFINITY} />);
    expect(view.container.textContent).toBe('');
  });
});

const record = (path: string, body = 'текст'): NoteRecord =>
  ({ id: path, path, title: 'T', body, createdAt: 0, updatedAt: 0, archived: false, pinned: false, encrypted: path.endsWith('.enc'), tags: [] }) as unknown as NoteRecord;

describe('the note sheet', () => {
  it.each([
    ['a plain note without the offer', 'a.md', false, ['Фокус', 'Показать разметку']],
    ['a plain note with the offer', 'a.md', true, ['Фокус', 'Показать разметку', 'Зашифровать']],
    ['an encrypted note without the offer', 'a.md.enc', false, ['Фокус', 'Показать разметку', 'Снять шифрование']],
    ['an encrypted note with the offer', 'a.md.enc', true, ['Фокус', 'Показать разметку', 'Снять шифрование']],
  ])('%s', async (_name, path, offer, labels) => {
    const h = await boot();
    renderWithApp(<NoteSheet record={record(path)} backlinks={[]} open onClose={() => undefined} withInfo={false} offersEncryption={offer} />, h.controller);
    const sheet = screen.getByRole('dialog', { name: 'Инфо' });
    expect(within(sheet).getAllByRole('button').map(buttonLabel)).toEqual(labels);
  });

  it('asks to remove the encryption of an encrypted note and closes', async () => {
    const h = await boot();
    const close = vi.fn();
    renderWithApp(<NoteSheet record={record('a.md.enc')} backlinks={[]} open onClose={close} withInfo />, h.controller);
    fireEvent.click(button('Снять шифрование'));
    expect(h.controller.getState().decrypting).toBe('a.md.enc');
    expect(close).toHaveBeenCalled();
  });
});

describe('the encryption sheet', () => {
  it('sets the first vault password, with the rules shown as they are typed, and encrypts with the hint', async () => {
    const h = await boot({ 'a.md': '# A\n\nтекст' });
    const close = vi.fn();
    await mountWithApp(<EncryptNoteSheet open path="a.md" onClose={close} />, h.controller);
    await screen.findByLabelText('Повторите пароль');
    type(field('Пароль'), 'коротко');
    expect(screen.getByRole('alert').textContent).toContain('Не меньше 8 символов');
    type(field('Пароль'), 'длинный пароль 42');
    expect(screen.getByRole('img', { name: 'Надёжность пароля: 3' })).toBeTruthy();
    type(field('Повторите пароль'), 'другой');
    expect(screen.getByRole('alert').textContent).toContain('Пароли не совпадают');
    expect(button('Зашифровать').disabled).toBe(true);
    type(field('Повторите пароль'), 'длинный пароль 42');
    type(field('Подсказка (по желанию)'), 'про кота');
    fireEvent.click(button('Зашифровать'));
    await waitFor(() => expect(close).toHaveBeenCalled());
    expect(await h.controller.hintFor('a.md.enc')).toBe('про кота');
    expect(await h.storage.stat('a.md')).toBeNull();
  });

  it('in a locked vault shows a wrong password at the field and encrypts nothing', async () => {
    const h = await boot(await vaultWithNotes(PW, { 'x.md': 'x' }, { 'a.md': 'текст' }));
    await mountWithApp(<EncryptNoteSheet open path="a.md" onClose={() => undefined} />, h.controller);
    await screen.findByText('Хранилище закрыто. Введите пароль хранилища — тот, что задали в первый раз');
    type(field('Пароль'), 'не тот');
    fireEvent.click(button('Разблокировать и зашифровать'));
    expect((await screen.findByRole('alert')).textContent).toContain('Пароль не подошёл');
    expect(await h.storage.stat('a.md')).not.toBeNull();
    type(field('Пароль'), PW);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('removing encryption', () => {
  it.each([
    ['a wrong password', 'не тот', false, 'Пароль не подошёл'],
    ['a failed write', PW, true, 'На устройстве закончилось место'],
  ])('shows %s at the field and keeps the dialog', async (_name, password, full, text) => {
    const h = await boot(await vaultWithNotes(PW, { 'a.md': 'секрет' }));
    if (full) {
      const { write, rename } = h.storage;
      h.storage.write = (p, d) => (p === 'a.md' ? Promise.reject(new Error('ENOSPC')) : write.call(h.storage, p, d));
      h.storage.rename = (f, t) => (t === 'a.md' ? Promise.reject(new Error('ENOSPC')) : rename.call(h.storage, f, t));
    }
    const close = vi.fn();
    await mountWithApp(<RemoveEncryptionDialog open path="a.md.enc" onClose={close} />, h.controller);
    type(field('Пароль'), password);
    fireEvent.click(button('Снять шифрование'));
    expect((await screen.findByRole('alert')).textContent).toContain(text);
    expect(close).not.toHaveBeenCalled();
    expect(await h.storage.stat('a.md.enc')).not.toBeNull();
  });

  it('turns the note into a plain file, closes and says so', async () => {
    const h = await boot(await vaultWithNotes(PW, { 'a.md': 'секрет' }));
    const close = vi.fn();
    const toast = vi.spyOn(h.controller, 'toast');
    await mountWithApp(<RemoveEncryptionDialog open path="a.md.enc" onClose={close} />, h.controller);
    type(field('Пароль'), PW);
    fireEvent.click(button('Снять шифрование'));
    await waitFor(() => expect(close).toHaveBeenCalled());
    expect(toast).toHaveBeenCalledWith({ message: 'Шифрование снято · заметка снова обычный файл' });
    expect(h.storage.snapshot()['a.md']).toBe('секрет');
  });
});
