export * from './appearance';
export * from './storage';
export * from './apply';
export { ThemeProvider, useTheme, type ThemeContextValue, type ThemeProviderProps } from './ThemeProvider';
