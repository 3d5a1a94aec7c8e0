import { describe, expect, it } from 'vitest';
import { escapeHtml, renderHtmlPage, safeImageSrc, safeLinkHref } from '../../src/export';
import { readFixture as read } from './tools.mjs';

// Noon UTC: the same calendar day in every time zone the tests run in.
const updatedAt = Date.UTC(2026, 11, 14, 12);

describe('the HTML page', () => {
  it('renders a note holding every construct exactly as the golden page', () => {
    const page = renderHtmlPage({ title: 'План <на> & "после"', body: read('every-construct.md'), updatedAt });
    expect(page).toBe(read('every-construct.html'));
  });

  it('leaves the date line empty without meta and writes it in the given locale', () => {
    const note = { title: 'T', body: 'text', updatedAt };
    const lines = (page: string) => page.split('\n');
    const bare = lines(renderHtmlPage(note, { meta: false }));
    expect(bare[bare.indexOf('<main>') + 1]).toBe('');
    const english = lines(renderHtmlPage(note, { locale: 'en-US' }));
    expect(english[english.indexOf('<main>') + 1]).toBe('<div class="meta">December 14, 2026</div>');
    expect(english[1]).toBe('<html lang="en">');
    expect(lines(renderHtmlPage(note))[1]).toBe('<html lang="ru">');
  });

  it('ends without a line break and holds an empty line for an empty body', () => {
    const page = renderHtmlPage({ title: '', body: '', updatedAt }, { meta: false });
    expect(page.endsWith('</main>\n</body>\n</html>')).toBe(true);
    expect(page).toContain('<main>\n\n\n</main>');
  });

  it('escapes the four characters and leaves the single quote', () => {
    expect(escapeHtml(`a&b<c>d"e'f &amp;`)).toBe(`a&amp;b&lt;c&gt;d&quot;e'f &amp;amp;`);
  });
});

describe('link and image filtering', () => {
  it.each([
    ['https://example.com/a?b#c', 'https://example.com/a?b#c'],
    ['  HTTP://example.com  ', 'HTTP://example.com'],
    ['mailto:me@example.com', 'mailto:me@example.com'],
    ['Notes/Plan.md', 'Notes/Plan.md'],
    ['#part', '#part'],
    ['?q=1', '?q=1'],
    ['//example.com/x', '//example.com/x'],
    ['a/b:c', 'a/b:c'],
    ['javascript:alert(1)', ''],
    ['JaVaScRiPt:alert(1)', ''],
    ['java\tscript:alert(1)', ''],
    ['java\nscript:alert(1)', ''],
    ['\u0001java\u0000scr\u007fipt:alert(1)', ''],
    [' j a v a s c r i p t :x', ''],
    ['vbscript:x', ''],
    ['data:text/html;base64,PHA+', ''],
    ['file:///etc/passwd', ''],
    ['tel:+123', ''],
    ['   ', ''],
  ])('href %j → %j', (href, expected) => {
    expect(safeLinkHref(href)).toBe(expected);
  });

  it.each([
    ['Images/a.png', 'Images/a.png'],
    ['https://example.com/a.png', 'https://example.com/a.png'],
    ['//cdn.example.com/a.png', '//cdn.example.com/a.png'],
    ['data:image/png;base64,iVBORw0KGgo=', 'data:image/png;base64,iVBORw0KGgo='],
    ['DATA:IMAGE/JPEG;BASE64,/9j/4A==', 'DATA:IMAGE/JPEG;BASE64,/9j/4A=='],
    ['data:image/webp;base64,UklG\n  RkYA', 'data:image/webp;base64,UklG\n  RkYA'],
    ['data:image/avif;base64,AAAA', 'data:image/avif;base64,AAAA'],
    ['data:image/svg+xml;base64,PHN2Zz4=', ''],
    ['data:image/png,rawbytes', ''],
    ['data:image/png;base64,iVBO"><script>', ''],
    ['data:text/html;base64,PHA+', ''],
    ['da\tta:image/svg+xml;base64,PHN2Zz4=', ''],
    ['mailto:me@example.com', ''],
    ['file:///C:/a.png', ''],
    ['JaVa\u0001ScRiPt:alert(1)', ''],
    ['', ''],
  ])('image source %j → %j', (src, expected) => {
    expect(safeImageSrc(src)).toBe(expected);
  });
});
