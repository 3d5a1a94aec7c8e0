/** The emoji picker: six sets of 24 behind a row of tabs; a press puts the emoji in place of the selection. */
import { EditorSelection } from '@codemirror/state';
import type { PopoverProps } from './link-popover';

/** The sets in tab order: each one's face and its emoji in grid order, exactly as inserted. */
export const emojiSets: readonly { face: string; emoji: readonly string[] }[] = [
  ['✅', '✅ ❌ ❗ ❓ ⭐ 🔥 💡 📌 📎 📅 ⏰ 🎯 🧩 🔒 🔑 ⚡ ✔️ ➕ ➖ 🔁 ⏳ 🚩 🏁 📍'],
  ['📈', '📈 📉 📊 💰 💳 🧾 📦 🛒 🏦 💼 📁 📂 🗂️ 📝 📄 📋 🖇️ 📚 🔍 🧮 ⚖️ 🏷️ 📬 🗃️'],
  ['🙂', '🙂 😀 😄 😅 😂 😉 😊 😍 🤩 😎 🤗 🤔 😐 😕 😢 😭 😤 😳 🥱 😴 🤒 🤯 🥳 😇'],
  ['👍', '👍 👎 👌 ✌️ 🤝 🙏 👏 💪 🫶 👀 🧠 ❤️ 💔 💬 🗣️ 👋 🤞 ☝️ ✍️ 🫡 🙌 🤲 💯 🎉'],
  ['🌿', '🌿 🌱 🌳 🌸 🌞 🌙 ⛅ 🌧️ ❄️ 🌊 🔥 🏔️ 🐈 🐕 🐦 🦋 🍎 🍞 ☕ 🍵 🍷 🍫 🥗 🍲'],
  ['🎵', '🎵 🎧 🎬 📷 🎨 ✏️ 📖 🎓 🏃 🚲 ✈️ 🚗 🏠 🛏️ 🧘 🎁 🕐 📞 💻 📱 🖨️ 🔋 🛠️ 🧹'],
].map(([face, list]) => ({ face: face!, emoji: Object.freeze(list!.split(' ')) }));

export function EmojiPicker({ texts, view, close, tab, onTab }: PopoverProps & { tab: number; onTab(tab: number): void }) {
  const set = emojiSets[tab] ?? emojiSets[0]!;
  const insert = (emoji: string) => {
    const main = view.state.selection.main;
    view.dispatch({
      changes: { from: main.from, to: main.to, insert: emoji },
      selection: EditorSelection.cursor(main.from + emoji.length),
      userEvent: 'input.type',
      scrollIntoView: true,
    });
    close(true);
  };
  return (
    <div role="menu" aria-label={texts.emoji} className="pp-panel__menu pp-panel__menu--emoji" onMouseDown={(event) => event.stopPropagation()}>
      <div className="pp-panel__emoji-tabs">
        {emojiSets.map((entry, i) => (
          <button
            key={entry.face}
            type="button"
            className={`pp-panel__emoji-tab${i === tab ? ' pp-panel__emoji-tab--on' : ''}`}
            aria-label={texts.emojiGroup(i + 1)}
            aria-pressed={i === tab}
            onPointerDown={(event) => {
              event.preventDefault();
              onTab(i);
            }}
            onClick={(event) => event.detail === 0 && onTab(i)}
          >
            {entry.face}
          </button>
        ))}
      </div>
      {set.emoji.map((emoji) => (
        <button
          key={emoji}
          type="button"
          role="menuitem"
          className="pp-panel__emoji"
          aria-label={emoji}
          onPointerDown={(event) => {
            event.preventDefault();
            insert(emoji);
          }}
          onClick={(event) => event.detail === 0 && insert(emoji)}
        >
          {emoji}
        </button>
      ))}
    </div>
  );
}
