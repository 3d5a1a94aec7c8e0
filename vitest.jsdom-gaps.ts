// Browser interfaces that jsdom leaves out but every web view the page runs in has. Tests that
// press keys in long lists reach them; without these they throw outside any test.
if (typeof Element !== 'undefined' && typeof Element.prototype.scrollIntoView !== 'function') {
  Element.prototype.scrollIntoView = function scrollIntoView() {};
}
