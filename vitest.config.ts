import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  test: {
    globals: true,
    // The suite runs beside the host's tests on a loaded machine: a test's time limit is about being
    // stuck, never about speed.
    testTimeout: 20_000,
    setupFiles: ['./vitest.jsdom-gaps.ts'],
    projects: [
      {
        extends: true,
        test: { name: 'ui', include: ['packages/ui/**/*.test.{ts,tsx}'], environment: 'jsdom' },
      },
      {
        extends: true,
        test: { name: 'editor', include: ['packages/editor/**/*.test.{ts,tsx}'], environment: 'jsdom' },
      },
      {
        extends: true,
        test: { name: 'app', include: ['packages/app/**/*.test.{ts,tsx}'], environment: 'jsdom' },
      },
    ],
  },
});
