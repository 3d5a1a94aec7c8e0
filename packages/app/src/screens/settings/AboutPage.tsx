/** The about page: feedback, the product and its version, the legal documents and the free components. */
import { Button } from '@pernoka/ui';
import { useApp, useStrings } from '../../app/hooks';
import { PRODUCT_SITE_URL } from '../../i18n/brand';
import { ScreenSection } from '../../shell';
import { BUILD_ID } from './build-id';
import { quietly } from './controls';

/** The legal documents in the order shown, with their paths on the maker's site. */
const legalPages = [
  ['legalTerms', '/legal/terms'],
  ['legalNotes', '/legal/notes'],
  ['legalPrivacy', '/legal/privacy'],
  ['legalMarketing', '/legal/consent/marketing'],
] as const;

export function AboutPage() {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.settings.about;
  const open = (url: string) => quietly(controller.host.openExternal(url));

  return (
    <>
      <div>
        <Button variant="secondary" onClick={() => controller.openFeedback('menu')}>
          {strings.feedback.open}
        </Button>
      </div>
      <section className="pa-stack pa-stack--tight">
        <div className="pa-info__row">
          <span>{texts.product}</span>
          <span className="pa-info__value">{texts.productName}</span>
        </div>
        <div className="pa-info__row">
          <span>{texts.publisher}</span>
          <span className="pa-info__value">{texts.publisherName}</span>
        </div>
        <div className="pa-info__row">
          <span>{texts.version}</span>
          <span className="pa-info__value pa-info__value--mono">{controller.host.platform.version}</span>
        </div>
        <div className="pa-info__row">
          <span>{texts.build}</span>
          <span className="pa-info__value pa-info__value--mono" data-testid="build-id">
            {BUILD_ID}
          </span>
        </div>
      </section>
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.legal}</ScreenSection>
        <ul className="pa-list-plain">
          {legalPages.map(([key, path]) => (
            <li key={key}>
              <Button variant="text" size="compact" onClick={() => open(`${PRODUCT_SITE_URL}${path}`)}>
                {texts[key]}
              </Button>
            </li>
          ))}
        </ul>
      </section>
      <section className="pa-stack pa-stack--tight">
        <p className="pa-muted">{texts.licenses}</p>
        <ul className="pa-list-plain">
          {texts.licenseItems.map((item) => (
            <li key={item}>{item}</li>
          ))}
        </ul>
      </section>
      <div>
        <Button variant="text" size="compact" onClick={() => open(texts.siteUrl)}>
          {texts.site}
        </Button>
      </div>
    </>
  );
}
