import { afterEach, describe, expect, it } from 'vitest';
import type { HostVaultFolder } from '../../src/boot/host-types';
import type { AppController } from '../../src/controller';
import { errorTextsFor } from '../../src/i18n';
import { Clock, fakeAppHost, makeController, memoryVault } from './fake-app-host';

const storage = errorTextsFor('ru').storage;
const running: AppController[] = [];
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
});

describe('vault folders of hosts that manage them', () => {
  it('change nothing on the desktop', async () => {
    const { controller } = makeController();
    running.push(controller);
    expect(controller.canChooseVaultFolder()).toBe(false);
    expect(await controller.chooseVaultFolder()).toBeNull();
    expect(await controller.useAppVaultFolder()).toBeNull();
    expect(controller.vaultLocationWarning()).toBeNull();
  });

  it('switch to a chosen folder and warn about one that cannot be written atomically', async () => {
    const clock = new Clock();
    const host = fakeAppHost();
    const chosen: HostVaultFolder = { storage: memoryVault(clock, { 'a.md': '# A' }), kind: 'user', writeMode: 'staged', label: 'Документы' };
    let fail = false;
    host.platform.vaultFolders = {
      current: async () => null,
      chooseFolder: async () => {
        if (fail) throw new Error('нет доступа');
        return chosen;
      },
      useAppFolder: async () => ({ storage: memoryVault(clock), kind: 'app', writeMode: 'atomic', label: 'ПЕРНОКА' }),
    };
    const { controller, toasts } = makeController(host, {}, clock);
    running.push(controller);
    expect(await controller.chooseVaultFolder()).toEqual({ kind: 'user', writeMode: 'staged', label: 'Документы' });
    expect(controller.getState().notes.map((note) => note.path)).toEqual(['a.md']);
    expect(toasts.at(-1)?.message).toBe(`${storage.chosen('Документы')}. ${storage.stagedNote}. ${storage.why}`);
    expect(await controller.useAppVaultFolder()).toMatchObject({ writeMode: 'atomic' });
    expect(toasts.at(-1)?.message).toBe(storage.returned);
    fail = true;
    expect(await controller.chooseVaultFolder()).toBeNull();
    expect(toasts.at(-1)?.message).toBe(errorTextsFor('ru').errors.folderUnavailable);
  });
});

describe('a vault in memory', () => {
  it('does not count as onboarding, so the next start offers onboarding again', async () => {
    const { controller, host } = makeController();
    running.push(controller);
    expect(await controller.openMemoryVault({ 'Черновик.md': '# Черновик' })).toBe('ok');
    expect(controller.getState().notes).toHaveLength(1);
    expect(host.prefs.values.has('onboarded')).toBe(false);
  });
});
