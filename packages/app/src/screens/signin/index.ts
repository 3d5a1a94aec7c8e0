export { RESEND_PAUSE_S, SignInScreen } from './SignInScreen';
