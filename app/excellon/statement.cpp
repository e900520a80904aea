/*
 * Sorts one line of a drill file into a statement kind, trying the exact words first and leaving
 * what no test claims to Body. The text returned is a view into the line or, once the words are
 * squeezed, into the caller's buffer, so both must stay alive and unchanged while the statement is
 * used.
 */
#include "app/excellon/statement.h"

#include "app/excellon/lines.h"
#include "app/excellon/words.h"

namespace app::excellon {

namespace {

Statement of(Statement::Kind kind, std::string_view text) {
  Statement statement;
  statement.kind = kind;
  statement.text = text;
  return statement;
}

}  // namespace

Statement classify(std::string_view line, bool overlong, std::string& squeezed) {
  using Kind = Statement::Kind;
  const std::string_view shown = trimmed(line);
  // Tested before anything else, since the kept part of a cut line could read as a different
  // statement.
  if (overlong) return of(Kind::Overlong, shown);
  if (shown.empty()) return {};
  if (shown.front() == ';') {
    const std::string_view text = shown.substr(1);
    Statement comment = of(Kind::Comment, text);
    comment.format = formatComment(text);
    return comment;
  }
  squeeze(shown, squeezed);
  // A comment may also stand behind the words of a line.
  const std::string_view words = std::string_view(squeezed).substr(0, squeezed.find(';'));
  if (words.empty()) return {};
  if (words == "M48") return of(Kind::HeaderOpen, words);
  if (words == "%" || words == "M95") return of(Kind::HeaderClose, words);
  if (isUnitLine(words)) {
    Statement units = of(Kind::Units, words);
    units.format = unitLine(words, units.allKnown);
    return units;
  }
  if (words == "ICI" || words == "ICI,ON") return of(Kind::IncrementalOn, words);
  if (words == "ICI,OFF") return of(Kind::IncrementalOff, words);
  if (isQuietStatement(words)) return of(Kind::Quiet, words);
  return of(Kind::Body, words);
}

}  // namespace app::excellon
