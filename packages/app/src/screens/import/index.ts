export { ImportScreen } from './ImportScreen';
export { readChosenFiles } from './chosen-files';
export type { PickedFile } from './chosen-files';
