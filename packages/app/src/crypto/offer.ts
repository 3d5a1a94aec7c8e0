/**
 * Whether the interface offers encryption (the note sheet's and the note list's "encrypt" entries,
 * the onboarding bullet, the switch for new notes): only in builds that define the flag as true.
 * Notes that are already encrypted work whatever it says.
 */
export const encryptionOffer: boolean = typeof __PERNOKA_ENCRYPTION_OFFER__ !== 'undefined' && __PERNOKA_ENCRYPTION_OFFER__ === true;
