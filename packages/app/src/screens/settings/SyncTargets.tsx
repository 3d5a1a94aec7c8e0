/**
 * "Где живут заметки": the sync targets as cards, one of them current. WebDAV and Yandex Disk open
 * a form of their own; the other cards act at once. A run's failure after connecting stands in the
 * page's error row and, for the target whose form is open, under its form too.
 */
import { useEffect, useRef, useState } from 'react';
import { Button, InfoIcon, InlineNote, TextField } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import type { BackendId } from '../../state';
import { ScreenSection } from '../../shell';
import { reconnectTarget } from '../../controller/sync-reconnect';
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
  const waiting = reconnectTarget(state);
  const password = useRef<HTMLInputElement>(null);

  const run = (id: BackendId | 'none', work: () => Promise<unknown>) => {
    setBusy(id);
    void work()
      .catch(() => undefined)
      .finally(() => setBusy(null));
  };
  // The connect step a waiting target asked for ("connect" of its toast): the folder picker, or the
  // WebDAV form with the kept address and login, the password to type.
  const asked = state.syncConnect;
  const taken = useRef<typeof asked>(null);
  useEffect(() => {
    if (asked === null || taken.current === asked) return;
    taken.current = asked;
    controller.syncConnectOpened();
    if (asked.target === 'webdav') {
      setOpen('webdav');
      setDav({ url: asked.url, user: asked.user, password: '' });
      setDavError(null);
      requestAnimationFrame(() => password.current?.focus());
    } else {
      setOpen(null);
      run('local', () => chooseLocalCopy(controller));
    }
  }, [asked]);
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
          hint={waiting === 'local' ? texts.reconnectFolder : texts.modeCopyHint}
          current={current}
          waiting={waiting === 'local'}
          onChoose={() => {
            setOpen(null);
            run('local', () => chooseLocalCopy(controller));
          }}
        />
        <BackendCard
          id="webdav"
          title={texts.webdavCard}
          hint={waiting === 'webdav' ? texts.reconnectWebdav : texts.webdavHint}
          current={current}
          waiting={waiting === 'webdav'}
          open={open === 'webdav'}
          onChoose={() => setOpen('webdav')}
        >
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
            <TextField ref={password} label={texts.webdavPassword} type="password" value={dav.password} onChange={editDav('password')} autoComplete="current-password" />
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
