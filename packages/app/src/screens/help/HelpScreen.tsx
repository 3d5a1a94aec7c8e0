/**
 * The help screen: the keyboard shortcuts by group (on windows of 900 px and wider), the Markdown the
 * editor understands, and how the application updates. Its back button, Escape and Alt+Left go back.
 */
import { SectionLabel } from '@pernoka/ui';
import { useStrings } from '../../app/hooks';
import { useLayout } from '../../app/layout';
import { ScreenHeader, useEscapeBack } from '../../shell/ScreenHeader';

const APPLE = /mac|iphone|ipad|ipod/i;

/** The modifier's name on this platform: "⌘" on Apple systems, else "Ctrl". */
export function modifierName(nav: { platform?: string; userAgent?: string } | undefined = globalThis.navigator): string {
  if (!nav) return 'Ctrl';
  return APPLE.test(nav.platform ?? '') || APPLE.test(nav.userAgent ?? '') ? '⌘' : 'Ctrl';
}

/** A key text with every "Mod" named for this platform. */
export function keysFor(keys: string, modifier: string): string {
  return keys.split('Mod').join(modifier);
}

export function HelpScreen() {
  const strings = useStrings();
  const texts = strings.help;
  const layout = useLayout();
  useEscapeBack();
  const modifier = modifierName();
  const narrow = layout === 'mobile' || layout === 'compact';
  return (
    <>
      <ScreenHeader title={texts.title} />
      <div className="pa-screen pa-scroll">
        {!narrow &&
          texts.hotkeyGroups.map((group) => (
            <section key={group.title}>
              <SectionLabel className="pa-section">{group.title}</SectionLabel>
              <dl className="pa-help">
                {group.items.map(([what, keys]) => (
                  <div key={what} className="pa-help__row">
                    <dt className="pa-help__what">{what}</dt>
                    <dd className="pa-help__keys">{keysFor(keys, modifier)}</dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
        <h2 className="pa-h2">{texts.markdownTitle}</h2>
        <p className="pa-muted">{texts.markdownIntro}</p>
        <dl className="pa-help">
          {texts.markdown.map(([syntax, meaning]) => (
            <div key={syntax} className="pa-help__row">
              <dt className="pa-help__syntax">{syntax}</dt>
              <dd className="pa-help__what">{meaning}</dd>
            </div>
          ))}
        </dl>
        <p className="pa-muted">{texts.footer}</p>
        <h2 className="pa-h2">{texts.updatesTitle}</h2>
        {texts.updates.map((paragraph) => (
          <p key={paragraph} className="pa-muted">
            {paragraph}
          </p>
        ))}
      </div>
    </>
  );
}
