import { defineConfig } from 'vitest/config';

// Page benchmarks: plain files that measure and print their figures and ratios (no assertions on time).
export default defineConfig({
  test: {
    include: ['bench/**/*.bench.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 600_000,
    fileParallelism: false,
    reporters: ['verbose'],
  },
});
