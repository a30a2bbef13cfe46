// A program-wide reference to a form, held by the form as its first member: the reference
// is set before the rest of the form's construction runs, so code that the construction
// reaches may use it, and cleared again when the construction fails (the member is
// unwound) or the form is destroyed.
#pragma once

namespace htmltitles {

template <class Form>
class FormReference {
 public:
  FormReference(Form*& reference, Form* form) : reference_(reference), form_(form) {
    reference_ = form_;
  }
  ~FormReference() {
    if (reference_ == form_) {
      reference_ = nullptr;
    }
  }

  FormReference(const FormReference&) = delete;
  FormReference& operator=(const FormReference&) = delete;

 private:
  Form*& reference_;
  Form* const form_;
};

}  // namespace htmltitles
