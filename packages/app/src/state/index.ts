export * from './app-state';
export * from './route';
export * from './prefs';
export * from './screen-state';
