// What a kind of prompt is to the rest of the program: an object that says
// what Enter does with the input and what comes of it. A kind's own data and
// Enter rule live in its feature's folder as a plain struct; PromptKindOf
// wraps one, so whoever holds a prompt knows no kind, and the answer a kind
// gives goes to whoever registered for its type (FeatureRoutes::on_answer).
#pragma once

#include <any>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>

#include "app/prompt/prompt_base.h"
#include "app/prompt/tool_prompt.h"

namespace brisvel {

// What Enter accepted, in the kind's own type: a note's text, a bookmark's
// name, a password, an output step.
class PromptAnswer {
 public:
  template <typename T>
  explicit PromptAnswer(T value) : value_(std::move(value)) {}

  std::type_index type() const { return value_.type(); }
  // Null when the answer is of another type.
  template <typename T>
  T* get() {
    return std::any_cast<T>(&value_);
  }
  template <typename T>
  const T* get() const {
    return std::any_cast<T>(&value_);
  }

 private:
  std::any value_;
};

// Enter: the prompt stays with the refusal as its error, closes with nothing
// to do, or closes with an answer for its taker.
using PromptOutcome = std::variant<PromptRefused, PromptClosed, PromptAnswer>;

// The answer of type T an outcome holds; null for any other outcome.
template <typename T>
const T* answer_of(const PromptOutcome& outcome) {
  const auto* answer = std::get_if<PromptAnswer>(&outcome);
  return answer ? answer->get<T>() : nullptr;
}

class PromptKind {
 public:
  virtual ~PromptKind() = default;
  virtual std::unique_ptr<PromptKind> clone() const = 0;
  // Enter, with the prompt's document as it is now (none once its tab closed).
  virtual PromptOutcome enter(PromptBase& prompt,
                              const std::optional<PromptDocument>& document) = 0;
};

namespace prompt_rules {

// The tool prompts read the page count and path of their document; without
// one the prompt closes.
template <typename Kind>
concept NeedsDocument = requires(const Kind& kind, const PromptBase& prompt,
                                 const PromptDocument& document) {
  { kind.enter(prompt, document) } -> std::same_as<ToolPromptResult>;
};
// The note, stamp and bookmark prompts take the input trimmed, and close
// without effect when nothing is left.
template <typename Kind>
concept TakesTrimmedText = requires(const Kind& kind, DocId doc, std::string text) {
  kind.enter(doc, std::move(text));
};
// A kind that asks for its input twice (a new password) checks each entry
// before Enter builds anything, and keeps the prompt open between them.
template <typename Kind>
concept AsksTwice = requires(Kind& kind, PromptBase& prompt) {
  { kind.confirm(prompt) } -> std::same_as<std::optional<PromptRefused>>;
};

// The input without white space at either end, as UTF-8.
std::string trimmed_input(const PromptBase& prompt);

}  // namespace prompt_rules

// A kind's plain struct behind the interface, its Enter rule picked by what
// the struct offers (see prompt_rules).
template <typename Kind>
class PromptKindOf final : public PromptKind {
 public:
  explicit PromptKindOf(Kind kind) : kind_(std::move(kind)) {}

  std::unique_ptr<PromptKind> clone() const override {
    return std::make_unique<PromptKindOf>(*this);
  }

  PromptOutcome enter(PromptBase& prompt, const std::optional<PromptDocument>& document) override {
    using namespace prompt_rules;
    if constexpr (AsksTwice<Kind>) {
      if (document)
        if (std::optional<PromptRefused> again = kind_.confirm(prompt)) return std::move(*again);
    }
    if constexpr (NeedsDocument<Kind>) {
      if (!document) return PromptClosed{};
      return std::visit(
          [](auto&& result) -> PromptOutcome {
            using Result = std::decay_t<decltype(result)>;
            if constexpr (std::same_as<Result, PromptRefused>)
              return std::move(result);
            else
              return PromptAnswer(std::move(result));
          },
          kind_.enter(prompt, *document));
    } else if constexpr (TakesTrimmedText<Kind>) {
      std::string text = trimmed_input(prompt);
      if (text.empty()) return PromptClosed{};
      return PromptAnswer(kind_.enter(prompt.doc, std::move(text)));
    } else {
      return PromptAnswer(kind_.enter(prompt));
    }
  }

  const Kind& kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace brisvel
