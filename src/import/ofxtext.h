#pragma once
// The elements of an OFX text as a tree, and the forms of its dates and amounts. Version 1 is
// SGML (leaf elements are not closed, though some banks close them; aggregates are), version
// 2 is XML; one reader takes both.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/statement.h"

namespace kobr::import {

struct OfxElement {
  std::string name;              // upper case (SGML reads names whatever their case)
  std::string value;             // a leaf's text, entities decoded, blanks at the ends dropped
  int line = 0;                  // of its start tag, from 1 in the whole text (header included)
  bool leaf = false;             // holds text (or nothing), never elements
  size_t parent = kNoParent;     // index in OfxTree::elements
  std::vector<size_t> children;  // indexes in OfxTree::elements, in file order
  static constexpr size_t kNoParent = static_cast<size_t>(-1);
};

struct OfxTree {
  std::vector<OfxElement> elements;  // in the order their start tags come; [0] is <OFX>
  // The first child of `e` named `name` (upper case), or nullptr.
  const OfxElement* child(const OfxElement& e, std::string_view name) const;
  // Its parent, or nullptr for <OFX>.
  const OfxElement* parent(const OfxElement& e) const;
};

// Reads the text's elements from <OFX> to its </OFX>; what comes before (the OFX 1 header
// block, the XML declarations) and after is not looked at. Refuses, with the line and a plain
// reason, a text without <OFX>, one that ends with aggregates still open, an end tag that
// closes nothing open, an aggregate left open inside a closed one, text inside an aggregate
// and a malformed tag.
std::optional<StatementError> readOfxTree(std::string_view text, OfxTree& out);

// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#NNN;", "&#xHH;" as the characters they
// stand for (UTF-8). Anything else with "&" stays as written: banks write "AT&T".
std::string decodeOfxEntities(std::string_view text);

// The day of an OFX date, YYYYMMDD[HHMMSS[.XXX]][ [gmt offset[:tz name]]] (HHMM without the
// seconds too), as the bank wrote it: the time and the zone are checked for their form and
// never applied, so a posting late in the evening stays on its day. `why` says what is wrong.
bool parseOfxDate(std::string_view text, StatementDate& date, std::string& why);

// An OFX amount: an optional sign, digits, "." or "," as the decimal mark ("-45,20", "+1500.00",
// "-.50", "12"); decimals past the second must be zeros, and below 10^10 cents.
bool parseOfxAmount(std::string_view text, int64_t& cents, std::string& why);

}  // namespace kobr::import
