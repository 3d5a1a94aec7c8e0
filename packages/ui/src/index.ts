// The page's design system: theme provider and appearance settings, and the UI kit.
// Styles are imported separately by the page entry: "@pernoka/ui/tokens.css", then "@pernoka/ui/kit.css".
export * from './theme';
export * from './kit';
