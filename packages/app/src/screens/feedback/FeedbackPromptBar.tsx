/** The slim bar that offers to tell about a problem after something went wrong. */
import { Button, CloseIcon, IconButton } from '@pernoka/ui';
import { useApp, useAppSelector, useStrings } from '../../app/hooks';

export function FeedbackPromptBar() {
  const controller = useApp();
  const texts = useStrings().feedback;
  const prompt = useAppSelector((state) => state.feedbackPrompt);
  if (prompt === null) return null;
  return (
    <div className="pa-feedback-bar" role="status">
      <span className="pa-feedback-bar__text">{texts.prompt[prompt.entry]}</span>
      <Button variant="text" size="compact" onClick={() => controller.openFeedback(prompt.entry, prompt.context)}>
        {texts.prompt.action}
      </Button>
      <IconButton
        tone="ghost"
        size="compact"
        icon={<CloseIcon size={16} />}
        label={texts.prompt.dismiss}
        onClick={() => controller.dismissFeedbackPrompt()}
      />
    </div>
  );
}
