/**
 * "Где живут заметки": the sync targets as cards, one of them current. WebDAV and Yandex Disk open
 * a form of their own; the other cards act at once. A run's failure after connecting stands in the
 * page's error row and, for the target whose form is open, under its form too.
 */
import { useState } from 'react';
import { Button, InfoIcon, InlineNote, TextField } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import type { BackendId } from '../../state';
import { ScreenSection } from '../../shell';
import { BackendCard } from './BackendCard';
import { currentTarget } from './sync-status';
import { chooseCloud, chooseLocalCopy, chooseLocalOnly, connectWebDav, connectYandex, signInForSync, type WebDavForm } from './sync-targets';

type FormId = 'webdav' | 'yandex';

export function SyncTargets() {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  const texts = strings.settings.sync;
  const current = currentTarget(state);
  const [open, setOpen] = useState<FormId | null>(null);
  const [dav, setDav] = useState<WebDavForm>({ url: '', user: '', password: '' });
  const [davError, setDavError] = useState<string | null>(null);
  const [token, setToken] = useState('');
  const [busy, setBusy] = useState<BackendId | 'none' | null>(null);

  const run = (id: BackendId | 'none', work: () => Promise<unknown>) => {
    setBusy(id);
    void work()
      .catch(() => undefined)
      .finally(() => setBusy(null));
  };
  const runError = (id: FormId) => (busy !== id && state.backendId === id && state.syncError !== null ? state.syncError : null);
  const editDav = (field: keyof WebDavForm) => (event: { currentTarget: { value: string } }) => {
    const value = event.currentTarget.value;
    setDav((form) => ({ ...form, [field]: value }));
    setDavError(null);
  };

  return (
    <section className="pa-stack pa-stack--tight">
      <ScreenSection>{texts.backends}</ScreenSection>
      <p className="pa-muted">{texts.whereHint}</p>
      {state.cloudNeedsSignIn && (
        <InlineNote icon={<InfoIcon size={15} />}>
          <div className="pa-row-between">
            <span>{strings.errors.cloudSignInAgain}</span>
            <Button variant="text" size="compact" onClick={() => signInForSync(controller)}>
              {strings.settings.account.signIn}
            </Button>
          </div>
        </InlineNote>
      )}
      <div className="pa-stack pa-stack--tight" role="radiogroup" aria-label={texts.backends}>
        <BackendCard
          id={null}
          title={texts.modeLocalOnly}
          hint={texts.modeLocalOnlyHint}
          current={current}
          onChoose={() => {
            setOpen(null);
            run('none', () => chooseLocalOnly(controller));
          }}
        />
        <BackendCard
          id="local"
          title={texts.modeCopy}
          hint={texts.modeCopyHint}
          current={current}
          onChoose={() => {
            setOpen(null);
            run('local', () => chooseLocalCopy(controller));
          }}
        />
        <BackendCard id="webdav" title={texts.webdavCard} hint={texts.webdavHint} current={current} open={open === 'webdav'} onChoose={() => setOpen('webdav')}>
          <form
            className="pa-stack pa-stack--tight"
            onSubmit={(event) => {
              event.preventDefault();
              if (dav.url.trim() === '') return;
              run('webdav', async () => setDavError(await connectWebDav(controller, dav)));
            }}
          >
            <TextField label={texts.webdavUrl} mono value={dav.url} onChange={editDav('url')} error={davError ?? undefined} showError={davError !== null} autoComplete="url" inputMode="url" />
            <TextField label={texts.webdavUser} value={dav.user} onChange={editDav('user')} autoComplete="username" />
            <TextField label={texts.webdavPassword} type="password" value={dav.password} onChange={editDav('password')} autoComplete="current-password" />
            {runError('webdav') !== null && <p className="pa-muted" role="alert">{runError('webdav')}</p>}
            <div>
              <Button type="submit" variant="secondary" disabled={dav.url.trim() === ''} loading={busy === 'webdav'}>
                {texts.connect}
              </Button>
            </div>
          </form>
        </BackendCard>
        <BackendCard id="yandex" title={texts.yandex} current={current} open={open === 'yandex'} onChoose={() => setOpen('yandex')}>
          <form
            className="pa-stack pa-stack--tight"
            onSubmit={(event) => {
              event.preventDefault();
              if (token.trim() === '') return;
              run('yandex', () => connectYandex(controller, token));
            }}
          >
            <TextField label={texts.yandexToken} hint={texts.yandexHint} type="password" mono value={token} onChange={(event) => setToken(event.currentTarget.value)} autoComplete="off" />
            {runError('yandex') !== null && <p className="pa-muted" role="alert">{runError('yandex')}</p>}
            <div>
              <Button type="submit" variant="secondary" disabled={token.trim() === ''} loading={busy === 'yandex'}>
                {texts.connect}
              </Button>
            </div>
          </form>
        </BackendCard>
        <BackendCard
          id="pernoka"
          title={texts.cloud}
          current={current}
          onChoose={() => {
            setOpen(null);
            run('pernoka', () => chooseCloud(controller));
          }}
        />
      </div>
    </section>
  );
}
