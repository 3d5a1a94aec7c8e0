#include "hello_confirm.h"

#include <future>
#include <memory>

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

std::function<bool(HelloPrompt)> confirm_with_dialog(MainThread &main, Dialogs &dialogs) {
  return [&main, &dialogs](HelloPrompt prompt) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> confirmed = answer->get_future();
    main.post([&dialogs, prompt, answer] {
      MessageDialogOptions options = hello_prompt_dialog(prompt);
      Json asked{{"prompt", prompt == HelloPrompt::Enroll ? "enroll" : "unlock"}, {"message", options.message}};
      if (auto confirmed = test_dialog_answer("hello", asked)) {
        answer->set_value(confirmed->is_boolean() && confirmed->get<bool>());
        return;
      }
      dialogs.message(hello_prompt_dialog(prompt),
                      [answer](std::optional<std::size_t> pressed) { answer->set_value(pressed == std::size_t{0}); });
    });
    return confirmed.get();
  };
}

} // namespace pernoka
