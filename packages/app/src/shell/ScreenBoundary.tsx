/**
 * The error boundary around each routed screen: a screen that throws while rendering is replaced by
 * a crash card, and the rest of the window (title bar, other panes, dialogs) stays.
 */
import { Component, type ErrorInfo, type ReactNode } from 'react';
import type { UiStrings } from '../i18n';

export interface ScreenBoundaryProps {
  /** The whole text table: a class component cannot read it through a hook. */
  strings: UiStrings;
  /** A change of it clears a failure, so another route or note renders afresh. */
  resetKey: string;
  children?: ReactNode;
}

interface BoundaryState {
  failed: boolean;
}

export class ScreenBoundary extends Component<ScreenBoundaryProps, BoundaryState> {
  override state: BoundaryState = { failed: false };

  static getDerivedStateFromError(): BoundaryState {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('ScreenBoundary caught an error:', error, info.componentStack);
  }

  override componentDidUpdate(previous: ScreenBoundaryProps): void {
    if (previous.resetKey !== this.props.resetKey && this.state.failed) this.setState({ failed: false });
  }

  private readonly retry = () => this.setState({ failed: false });

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const { app } = this.props.strings;
    return (
      <div className="pa-crash" role="alert">
        <h2 className="pa-crash__title">{app.crashed}</h2>
        <p className="pa-crash__hint">{app.crashedHint}</p>
        <button type="button" className="pa-crash__retry" onClick={this.retry}>
          {app.crashedRetry}
        </button>
      </div>
    );
  }
}
