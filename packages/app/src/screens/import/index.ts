export { ImportScreen } from './ImportScreen';
export { pickedFiles } from './chosen-files';
export type { PickedFile } from './chosen-files';
