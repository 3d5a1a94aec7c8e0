import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { SecurityPage } from '../../../src/screens/settings/SecurityPage';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

afterEach(cleanup);

async function securityPage(prepare: (controller: Awaited<ReturnType<typeof bootedWithVault>>['controller']) => void) {
  const harness = await bootedWithVault();
  prepare(harness.controller);
  await mountWithApp(<SecurityPage />, harness.controller);
  return harness;
}

describe('the security page', () => {
  it('without a vault password says the section opens later and offers nothing', async () => {
    await securityPage((controller) => {
      controller.hasVaultPassword = async () => false;
    });
    expect(screen.getByText('Раздел скоро откроется')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Сменить пароль' })).toBeNull();
  });

  it('in a build that does not offer encryption, the encrypt-new-notes switch shows while the flag is on and goes when it is turned off', async () => {
    const { controller } = await securityPage((c) => {
      c.hasVaultPassword = async () => true;
      c.settings.encryptNewNotes = true;
    });
    const toggle = screen.getByRole('switch', { name: 'Шифровать новые заметки' });
    expect((toggle as HTMLInputElement).checked).toBe(true);
    await act(async () => void fireEvent.click(toggle));
    expect(controller.getEncryptNewNotes()).toBe(false);
    expect(screen.queryByRole('switch', { name: 'Шифровать новые заметки' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Сменить пароль' })).toBeTruthy();
  });
});
