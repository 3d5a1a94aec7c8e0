/** The letter that asks the maker to delete an account: a mailto link to the legal contact address. */
import { LEGAL_CONTACT_EMAIL } from '../../i18n/brand';

export interface DeletionTexts {
  deleteAccountSubject: string;
  deleteAccountBody: string;
}

/**
 * The subject and the body (with the account's address) as a form-encoded query, blanks as "%20"
 * rather than "+", so that every mail program reads them the same.
 */
export function accountDeletionLink(email: string, texts: DeletionTexts, contact: string = LEGAL_CONTACT_EMAIL): string {
  const query = new URLSearchParams([
    ['subject', texts.deleteAccountSubject],
    ['body', texts.deleteAccountBody.replace('{email}', () => email)],
  ]).toString();
  return `mailto:${contact}?${query.replace(/\+/g, '%20')}`;
}
