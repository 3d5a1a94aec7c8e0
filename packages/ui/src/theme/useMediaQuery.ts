import { useEffect, useState } from 'react';

function queryList(query: string): MediaQueryList | null {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return null;
  return window.matchMedia(query);
}

/** Whether a media query matches now, kept current by its change events (false without support). */
export function useMediaQuery(query: string): boolean {
  const [matches, setMatches] = useState(() => queryList(query)?.matches ?? false);
  useEffect(() => {
    const list = queryList(query);
    if (!list) return;
    const onChange = () => setMatches(list.matches);
    // A change between the first read and this subscription would otherwise be missed.
    onChange();
    if (typeof list.addEventListener === 'function') {
      list.addEventListener('change', onChange);
      return () => list.removeEventListener('change', onChange);
    }
    list.addListener(onChange);
    return () => list.removeListener(onChange);
  }, [query]);
  return matches;
}
