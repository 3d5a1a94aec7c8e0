import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import type { PasswordChangeResult } from '../../../src/crypto';
import { ChangePasswordDialog } from '../../../src/screens/settings/ChangePasswordDialog';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

afterEach(cleanup);

/** The dialog over a controller whose password change answers `answer` (or fails with it). */
async function dialogAnswering(answer: PasswordChangeResult | Error) {
  const { controller } = await bootedWithVault();
  controller.changeVaultPassword = async () => {
    if (answer instanceof Error) throw answer;
    return answer;
  };
  const closed = vi.fn();
  await mountWithApp(<ChangePasswordDialog open onClose={closed} />, controller);
  const fill = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  fill('Текущий пароль', 'старый пароль');
  fill('Новый пароль', 'новый пароль 2');
  fill('Повторите пароль', 'новый пароль 2');
  await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Сменить пароль' })));
  return closed;
}

describe('a password change that changed nothing', () => {
  it.each([
    [{ ok: false, changed: 0, failed: [], reason: 'wrong' } as PasswordChangeResult, 'Пароль не подошёл'],
    [{ ok: false, changed: 0, failed: [], reason: 'unknown' } as PasswordChangeResult, 'Текущий пароль не на чем проверить'],
    // The notes could not be re-sealed: not the password's fault, and said so.
    [{ ok: false, changed: 0, failed: [], reason: 'write' } as PasswordChangeResult, 'Не удалось записать перешифрованные заметки'],
    [new Error('EIO'), 'Не удалось записать перешифрованные заметки'],
  ])('%j keeps the dialog open with its fields and tells %j', async (answer, told) => {
    const closed = await dialogAnswering(answer);
    expect(screen.getByRole('alert').textContent).toContain(told);
    expect(closed).not.toHaveBeenCalled();
    expect((screen.getByLabelText('Новый пароль') as HTMLInputElement).value).toBe('новый пароль 2');
  });
});
