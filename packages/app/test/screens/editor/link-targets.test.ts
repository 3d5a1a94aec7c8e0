import { describe, expect, it } from 'vitest';
import { linkOpening } from '../../../src/screens/editor/link-targets';

describe('where a link clicked in a note goes', () => {
  it.each([
    ['https://example.com/a?b#c', { kind: 'web', url: 'https://example.com/a?b#c' }],
    ['  HTTP://example.com ', { kind: 'web', url: 'HTTP://example.com' }],
    ['mailto:me@example.com', { kind: 'web', url: 'mailto:me@example.com' }],
    ['//example.com/x', { kind: 'web', url: 'https://example.com/x' }],
    ['files/report.pdf', { kind: 'vault', path: 'files/report.pdf' }],
    ['files/my%20report.pdf#page=2', { kind: 'vault', path: 'files/my report.pdf' }],
    ['javascript:alert(1)', { kind: 'refused' }],
    ['java\tscript:alert(1)', { kind: 'refused' }],
    ['file:///etc/passwd', { kind: 'refused' }],
    ['C:\\Windows\\x.exe', { kind: 'refused' }],
    ['../../x.exe', { kind: 'refused' }],
    ['/etc/passwd', { kind: 'refused' }],
    ['a/%2e%2e/%2e%2e/x.pdf', { kind: 'refused' }],
    ['', { kind: 'refused' }],
  ])('%j', (target, opening) => {
    expect(linkOpening(target)).toEqual(opening);
  });
});
