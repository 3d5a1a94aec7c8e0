// Rendering shell pieces inside the providers they read: theme, toasts and the application.
import { act, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { ThemeProvider, ToastProvider } from '@pernoka/ui';
import { AppProvider } from '../../src/app';
import type { AppController } from '../../src/controller';
import { makeController } from '../controller/fake-app-host';

/** Memory storage for the appearance record, so tests never share one. */
export function appearanceStore() {
  const map = new Map<string, string>();
  return { getItem: (key: string) => map.get(key) ?? null, setItem: (key: string, value: string) => void map.set(key, value) };
}

export function renderWithApp(ui: ReactNode, controller: AppController = makeController().controller) {
  const storage = appearanceStore();
  const wrap = (inner: ReactNode) => (
    <ThemeProvider storage={storage} rootElement={null}>
      <ToastProvider>
        <AppProvider host={controller.host} controller={controller}>
          {inner}
        </AppProvider>
      </ToastProvider>
    </ThemeProvider>
  );
  const view = render(wrap(ui));
  return { ...view, rerender: (next: ReactNode) => view.rerender(wrap(next)), controller, storage };
}

/** The visible label of a kit button. */
export const buttonLabel = (button: Element) => button.querySelector('.p-btn__face')?.textContent ?? button.textContent;

/** Sets the window's inner size and tells the page, as a resize does. */
export function resizeWindow(width: number, height = 800) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: height });
  window.dispatchEvent(new Event('resize'));
}

/** `renderWithApp`, with the controller's boot let through, so its state changes land inside `act`. */
export async function mountWithApp(ui: ReactNode, controller?: AppController) {
  let view!: ReturnType<typeof renderWithApp>;
  await act(async () => void (view = renderWithApp(ui, controller)));
  return view;
}
