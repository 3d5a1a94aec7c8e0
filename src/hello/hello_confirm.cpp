/*
 * Builds the question for an enrolment or unlock and turns the dialog's outcome into one yes or no
 * for the waiting command. A configured test answer takes the dialog's place.
 */
#include "hello_confirm.h"

#include "lib/update_test_settings.h"

namespace pernoka {

MessageDialogOptions hello_prompt_dialog(HelloPrompt prompt) {
  MessageDialogOptions o;
  o.title = "ПЕРНОКА";
  o.kind = MessageKind::Info;
  if (prompt == HelloPrompt::Enroll) {
    o.message = "Хранить ключ зашифрованных заметок в связке ключей системы? Тогда заметки будут открываться "
                "без пароля, каждый раз после вашего подтверждения.";
    o.buttons = {"Разрешить", "Отмена"};
  } else {
    o.message = "Открыть зашифрованные заметки ключом из связки ключей системы?";
    o.buttons = {"Открыть", "Отмена"};
  }
  return o;
}

HelloAsk ask_with_dialog(Dialogs &dialogs) {
  return [&dialogs](HelloPrompt prompt, std::function<void(bool)> answer) {
    MessageDialogOptions options = hello_prompt_dialog(prompt);
    Json asked{{"prompt", prompt == HelloPrompt::Enroll ? "enroll" : "unlock"}, {"message", options.message}};
    // Only a boolean true confirms; a test answer of another type counts as a refusal.
    if (auto confirmed = test_dialog_answer("hello", asked)) return answer(confirmed->is_boolean() && confirmed->get<bool>());
    // Index 0 is the confirming button, so it has to stay first in both button lists; closing
    // without a choice refuses.
    dialogs.message(options, [answer](std::optional<std::size_t> pressed) { answer(pressed == std::size_t{0}); });
  };
}

} // namespace pernoka
