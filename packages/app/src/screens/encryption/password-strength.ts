/** How the encryption sheet judges a new vault password. */

/** The shortest vault password, in UTF-16 code units (as the text field counts them). */
export const minPasswordLength = 8;

const OTHER = /[^\p{L}\p{Nd}]/u;
const DIGIT = /\p{Nd}/u;

/** 0 below the minimum; otherwise 1, plus 1 from 12 characters, plus 1 with both a digit and a character that is neither letter nor digit. */
export function passwordStrength(password: string): 0 | 1 | 2 | 3 {
  if (password.length < minPasswordLength) return 0;
  const long = password.length >= 12 ? 1 : 0;
  const mixed = OTHER.test(password) && DIGIT.test(password) ? 1 : 0;
  return (1 + long + mixed) as 1 | 2 | 3;
}
