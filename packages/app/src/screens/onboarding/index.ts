export { OnboardingScreen, OnboardingProgress, type OnboardingScreenProps } from './OnboardingScreen';
export { MemoryVaultBanner } from './MemoryVaultBanner';
export { chooseFolder, continueWithoutFolder, copyVaultFiles, keepMemoryVaultOnDisk, memoryStorageOf } from './folder-step';
