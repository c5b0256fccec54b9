/*
 * Builds the text prompt for page numbers, a header or a watermark, and maps its answer to an
 * AddText request. A single position byte decides everything: 0 to 5 are page-number places, 6 is
 * the header and 7 is the watermark.
 */
#include "app/features/stamps/stamp_prompt.h"

#include <algorithm>
#include <utility>

#include "app/menu_model.h"
#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {

PromptStampText StampTextPrompt::enter(DocId doc, std::string text) const {
  return PromptStampText{doc, position, std::move(text)};
}

Prompt make_stamp_prompt(DocId doc, uint8_t position) {
  // The stored position is clamped to 7, so the answer later turned into a request agrees with the
  // prompt shown. Example: position 200 is stored as 7, the watermark.
  const StampTextPrompt kind{std::min<uint8_t>(position, 7)};
  // Only the page-number prompt is filled in with a starting format.
  if (position <= 5)
    return make_prompt(kind, doc, tr("쪽 번호 넣기", "Add page numbers"),
                       tr("번호 모양. {n} 은 쪽 번호, {N} 은 전체 쪽 수. 문서의 글꼴로 넣습니다.",
                          "Number format. {n} is the page number, {N} the page count. Uses the "
                          "document's font."),
                       U"{n} / {N}");
  if (position == 6)
    return make_prompt(kind, doc, tr("머리글 넣기", "Add a header"),
                       tr("모든 쪽의 위 가운데에 넣을 글", "Text for the top centre of every page"));
  return make_prompt(kind, doc, tr("워터마크 넣기", "Add a watermark"),
                     tr("모든 쪽에 비스듬히, 흐리게 넣을 글",
                        "Text to put faintly across every page"));
}

AddText stamp_request(const PromptStampText& entered) {
  // No clamp here: the positions from the prompt are at most 7, and any higher value also falls
  // through to the watermark.
  if (entered.position <= 5) return AddText{entered.doc, PageNumbers{entered.text, entered.position}};
  if (entered.position == 6) return AddText{entered.doc, Header{entered.text}};
  return AddText{entered.doc, Watermark{entered.text}};
}

MenuModel stamp_position_menu() {
  const std::pair<std::string_view, std::string_view> labels[] = {
      {"아래 가운데", "Bottom centre"}, {"아래 왼쪽", "Bottom left"}, {"아래 오른쪽", "Bottom right"},
      {"위 가운데", "Top centre"},      {"위 왼쪽", "Top left"},      {"위 오른쪽", "Top right"},
  };
  MenuModel menu;
  // Choices run from 1 to 6 in the order of the labels; the caller subtracts one to get the
  // position.
  for (uint32_t i = 0; i < std::size(labels); ++i)
    menu.items.push_back(menu_choice(i + 1, std::string(tr(labels[i].first, labels[i].second))));
  return menu;
}

}  // namespace brisvel
