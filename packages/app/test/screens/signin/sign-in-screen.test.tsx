import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { LoginMethods } from '../../../src/account';
import { SignInScreen } from '../../../src/screens/signin';
import { makeController } from '../../controller/fake-app-host';
import { buttonLabel, mountWithApp } from '../../shell/render';

async function mount(methods: Promise<LoginMethods>) {
  const { controller } = makeController();
  vi.spyOn(controller, 'loginMethods').mockReturnValue(methods);
  const send = vi.spyOn(controller, 'sendMagicLink');
  const view = await mountWithApp(<SignInScreen />, controller);
  return { ...view, controller, send };
}

const shown = () => ({
  tovelo: screen.queryByRole('button', { name: 'Войти через ТОВЕЛО' }) !== null,
  yandex: screen.queryByRole('button', { name: 'Войти с Яндекс ID' }) !== null,
  divider: screen.queryByText('или по почте') !== null,
  email: screen.queryByLabelText('Почта') !== null,
});

describe('sign-in screen', () => {
  it.each([
    ['the maker\'s sign-in offered: only its button', { yandex: true, tovelo: true }, { tovelo: true, yandex: false, divider: false, email: false }],
    ['Yandex only: its button, the divider and the letter', { yandex: true, tovelo: false }, { tovelo: false, yandex: true, divider: true, email: true }],
    ['no browser sign-in: only the letter', { yandex: false, tovelo: false }, { tovelo: false, yandex: false, divider: false, email: true }],
  ])('%s', async (_name, methods, expected) => {
    await mount(Promise.resolve(methods));
    await waitFor(() => expect(shown()).toEqual(expected));
  });

  it('while the methods load, the Yandex button, the divider and the letter show', async () => {
    await mount(new Promise(() => undefined));
    expect(shown()).toEqual({ tovelo: false, yandex: true, divider: true, email: true });
  });

  it('any text with "@" enables the letter button, and the letter goes with the consent', async () => {
    const { send } = await mount(Promise.resolve({ yandex: false, tovelo: false }));
    send.mockResolvedValue('sent');
    const button = () => screen.getByRole('button', { name: 'Получить ссылку для входа' }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText('Почта'), { target: { value: 'no at sign' } });
    expect(button().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Почта'), { target: { value: 'x@' } });
    expect(button().disabled).toBe(false);
    fireEvent.click(screen.getByRole('checkbox'));
    await act(async () => fireEvent.click(button()));
    expect(send).toHaveBeenCalledWith('x@', { marketing: true });
    expect(screen.getByRole('status').textContent).toBe('Письмо ушло на x@ · проверьте почту');
  });

  it('a dead link while the screen shows switches to the new-link stage; without an address it asks for one', async () => {
    const { controller, send } = await mount(Promise.resolve({ yandex: true, tovelo: false }));
    act(() => controller.patch({ authError: 'Ссылка больше не действует. Прислать новую?' }));
    expect(screen.getAllByText('Ссылка больше не действует. Прислать новую?')).toHaveLength(1);
    const again = screen.getByRole('button', { name: 'Прислать новую' });
    expect(buttonLabel(again)).toBe('Прислать новую');
    await act(async () => fireEvent.click(again));
    expect(send).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Почта')).toBeTruthy();
  });
});
