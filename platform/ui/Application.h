#pragma once

// The process's application object: the posted-message queue, the forms it
// owns, the active form, the dialog service, the presenter that puts forms
// on a screen, and the picture and text stores the host lends. The host
// creates one and hands it to the module; the module never keeps its own
// in a global.

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/ui/ComponentModel.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TextSource.h"

namespace corvane::ui {

class DialogService;
class Form;

// The first user message number.
constexpr unsigned WM_USER = 0x0400;

// Shows forms on a screen (the Qt renderer); without one forms stay headless.
class FormPresenter {
public:
    virtual ~FormPresenter() = default;
    virtual void formShown(Form& form) = 0;
    virtual void formHidden(Form& form) = 0;
};

class Application : public Component {
    CORVANE_COMPONENT()
public:
    Application() = default;
    ~Application() override;

    DialogService* dialogService() const { return dialogService_; }
    void setDialogService(DialogService* service) { dialogService_ = service; }
    FormPresenter* presenter() const { return presenter_; }
    void setPresenter(FormPresenter* presenter) { presenter_ = presenter; }
    const PictureStore* pictureStore() const { return pictureStore_; }
    void setPictureStore(const PictureStore* store) { pictureStore_ = store; }
    const TextSource* textSource() const { return textSource_; }
    void setTextSource(const TextSource* source) { textSource_ = source; }

    template <class T, class... Args>
    T& createForm(Args&&... args) {
        T& form = create<T>(std::forward<Args>(args)...);
        adoptForm(form);
        return form;
    }
    // Makes an existing form use this application (forms created elsewhere).
    void adoptForm(Form& form);

    Form* activeForm() const;
    void setActiveForm(Form* form);

    // Queues a message for target; it is handled by processMessages().
    void postMessage(Component& target, Message message);
    // Handles queued messages, including those posted meanwhile, until the
    // queue is empty. Returns how many were handled.
    int processMessages();
    std::size_t pendingMessages() const { return queue_.size(); }

    // Hint timing the forms set (kept, not acted on headless).
    int hintPause = 500;
    int hintHidePause = 2500;

private:
    struct Posted {
        ComponentRef<Component> target;
        Message message;
    };
    DialogService* dialogService_ = nullptr;
    FormPresenter* presenter_ = nullptr;
    const PictureStore* pictureStore_ = nullptr;
    const TextSource* textSource_ = nullptr;
    ComponentRef<Form> activeForm_;
    std::deque<Posted> queue_;
};

}  // namespace corvane::ui
