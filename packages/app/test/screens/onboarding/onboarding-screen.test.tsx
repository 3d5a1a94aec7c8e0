import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { MemoryVaultBanner, OnboardingScreen, memoryStorageOf } from '../../../src/screens/onboarding';
import { MemoryVaultStorage, type VaultStorage } from '../../../src/vault';
import { fakeAppHost, makeController } from '../../controller/fake-app-host';
import { buttonLabel, mountWithApp } from '../../shell/render';

afterEach(cleanup);

/** A first start on onboarding; each folder dialog takes the next answer (none left: cancelled). */
async function firstStart(answers: (() => Promise<VaultStorage | null>)[] = []) {
  const host = fakeAppHost();
  let asked = 0;
  host.platform.pickVaultDirectory = () => {
    asked++;
    const answer = answers.shift() ?? (async () => null);
    return host.vaultGate.switchTo(answer);
  };
  const { controller } = makeController(host);
  await controller.boot();
  return { controller, host, asked: () => asked };
}

const press = async (name: string | RegExp) => {
  await act(async () => void fireEvent.click(screen.getByRole('button', { name })));
};

describe('the welcome step', () => {
  it.each([
    [false, 'Заметки связаны'],
    [true, 'Шифрование бесплатно'],
  ])('with the encryption offer %s the second bullet is "%s"', async (offersEncryption, second) => {
    const { controller } = await firstStart();
    await mountWithApp(<OnboardingScreen step={1} offersEncryption={offersEncryption} />, controller);
    const titles = [...document.querySelectorAll('.pa-bullet .pa-card__title')].map((el) => el.textContent);
    expect(titles).toEqual(['Обычные файлы .md', second, 'Одни и те же заметки везде']);
    expect(screen.getByRole('img').getAttribute('aria-label')).toBe('Шаг онбординга 1');
    // One bar for each of the two screens: the welcome lights the first.
    expect(document.querySelectorAll('.pa-progress-steps__bar')).toHaveLength(2);
    expect(document.querySelectorAll('.pa-progress-steps__bar--active')).toHaveLength(1);
  });

  it('"Начать" leads to the folder step, and back from there never shows the welcome', async () => {
    const { controller } = await firstStart();
    await mountWithApp(<OnboardingScreen step={1} />, controller);
    await press('Начать');
    expect(controller.getState().route).toEqual({ name: 'onboarding', step: 2 });
    act(() => controller.back());
    expect(controller.getState().route).toEqual({ name: 'list' });
  });
});

describe('the folder step', () => {
  const cards = () => screen.getAllByRole('button', { pressed: undefined }).filter((b) => b.classList.contains('pa-card'));

  it('offers two cards with "На этом устройстве" chosen, two bars lit and its label numbered 2', async () => {
    const { controller } = await firstStart();
    await mountWithApp(<OnboardingScreen step={2} />, controller);
    expect(cards().map((card) => [card.querySelector('.pa-card__title')!.textContent, card.getAttribute('aria-pressed')])).toEqual([
      ['На этом устройстве', 'true'],
      ['Облако Пернок', 'false'],
    ]);
    expect(screen.getByRole('img').getAttribute('aria-label')).toBe('Шаг онбординга 2');
    expect(document.querySelectorAll('.pa-progress-steps__bar')).toHaveLength(2);
    expect(document.querySelectorAll('.pa-progress-steps__bar--active')).toHaveLength(2);
    expect(buttonLabel(screen.getByRole('button', { name: 'Выбрать папку' }))).toBe('Выбрать папку');
  });

  it('a chosen folder opens as the vault and the first note opens in it', async () => {
    const folder = new MemoryVaultStorage();
    // Not the in-memory kind: a folder on disk as far as the page can tell.
    const disk: VaultStorage = {
      read: (p) => folder.read(p),
      write: (p, d) => folder.write(p, d),
      rename: (a, b) => folder.rename(a, b),
      remove: (p) => folder.remove(p),
      list: (p) => folder.list(p),
      stat: (p) => folder.stat(p),
      mkdir: (p) => folder.mkdir(p),
    };
    const { controller } = await firstStart([async () => disk]);
    await mountWithApp(<OnboardingScreen step={2} />, controller);
    await press('Выбрать папку');
    const route = controller.getState().route;
    expect(route.name).toBe('note');
    expect(controller.getState().firstRun).toBe(true);
    // The vault is the folder chosen (its first note gets a file once something is written in it).
    expect(controller.vaultRef).not.toBeNull();
    expect(memoryStorageOf(controller)).toBeNull();
  });

  it('a folder the host refuses keeps the step, says the host\'s reason and opens nothing in memory', async () => {
    const reason = '/home — в нём лежит /home/user; выберите папку внутри него';
    const { controller } = await firstStart([
      async () => {
        throw new Error(reason);
      },
    ]);
    await mountWithApp(<OnboardingScreen step={2} />, controller);
    act(() => controller.navigate({ name: 'onboarding', step: 2 }));
    await press('Выбрать папку');
    expect(controller.getState().route).toEqual({ name: 'onboarding', step: 2 });
    expect(controller.vaultRef).toBeNull();
    expect(screen.getByText(reason)).toBeTruthy();
    expect(screen.queryByText(controller.strings.onboarding.noFolder.note)).toBeNull();
    expect(screen.getByRole('button', { name: 'Продолжить без папки' })).toBeTruthy();
  });

  it('a cancelled dialog keeps the user on the step with a line, and asks again on the next press', async () => {
    const { controller, asked } = await firstStart();
    await mountWithApp(<OnboardingScreen step={2} />, controller);
    act(() => controller.navigate({ name: 'onboarding', step: 2 }));
    await press('Выбрать папку');
    expect(controller.getState().route).toEqual({ name: 'onboarding', step: 2 });
    expect(controller.vaultRef).toBeNull();
    expect(screen.getByRole('status').textContent).toBe(controller.strings.onboarding.noFolder.note);
    await press('Выбрать папку');
    expect(asked()).toBe(2);
  });

  it('going on without a folder opens the first note in memory, and the banner says it is not on disk', async () => {
    const { controller } = await firstStart();
    await mountWithApp(
      <>
        <MemoryVaultBanner />
        <OnboardingScreen step={2} />
      </>,
      controller,
    );
    expect(screen.queryByText(controller.strings.onboarding.memoryVault.banner)).toBeNull();
    await press('Выбрать папку');
    await press('Продолжить без папки');
    expect(controller.getState().route.name).toBe('note');
    expect(screen.getByText(controller.strings.onboarding.memoryVault.banner)).toBeTruthy();
  });

  it('with the cloud chosen a folder is still asked for first, then the sign-in opens', async () => {
    const { controller, asked } = await firstStart([async () => null]);
    await mountWithApp(<OnboardingScreen step={2} />, controller);
    await act(async () => void fireEvent.click(cards()[1]!));
    expect(cards()[1]!.getAttribute('aria-pressed')).toBe('true');
    await press('Выбрать папку');
    await press('Продолжить без папки');
    expect(asked()).toBe(1);
    expect(controller.getState().route).toEqual({ name: 'signin' });
  });

  it('a press while the step runs does nothing', async () => {
    let answer!: (storage: VaultStorage | null) => void;
    const { controller, asked } = await firstStart([() => new Promise((done) => (answer = done))]);
    await mountWithApp(<OnboardingScreen step={2} />, controller);
    const main = screen.getByRole('button', { name: 'Выбрать папку' });
    await act(async () => void fireEvent.click(main));
    expect(main.getAttribute('aria-busy')).toBe('true');
    await act(async () => void fireEvent.click(main));
    expect(asked()).toBe(1);
    await act(async () => answer(null));
    expect(main.getAttribute('aria-busy')).toBeNull();
  });
});
