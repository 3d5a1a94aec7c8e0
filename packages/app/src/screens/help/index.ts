export { HelpScreen, keysFor, modifierName } from './HelpScreen';
