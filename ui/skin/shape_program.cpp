/*
 * Paints keys and backgrounds by reading a stream of 16-bit words, each an instruction followed by
 * its operands. An Interpreter lives for one run, walking the stream to its end word and turning
 * coordinates into rectangles by way of the scale factor and a current origin point. Conditions on
 * colour or pressed state pass over parts of the stream. A key's program may open a group, which
 * sends drawing to an offscreen bitmap with the origin at zero until the bitmap is copied back.
 */
#include "ui/skin/shape_program.h"

#include "resources/shape_program.h"
#include "ui/draw/draw.h"
#include "ui/draw/text.h"
#include "ui/skin/colour_scheme.h"

namespace {

// Each case must move p_ past exactly its own operands; otherwise the next operand would be read
// as an instruction. The stream has no length, so it must finish with kShapeEnd.
class Interpreter {
 public:
  Interpreter(const int16_t* program, const Rect& origin, const SkinColour* colours, const ShapeKey* key,
              bool pressed, int32_t scaleClass)
      : p_(program), o_(origin), colours_(colours), key_(key), pressed_(pressed) {
    factor_ = ScaleFactor(scaleClass);
    ResetOrigin();
    keyColour_ = key ? KeyColour(key->shapeWord) : 0;
  }

  void Run() {
    while (true) {
      const int16_t word = *p_++;
      switch (word) {
        case kShapeEnd:
          // Closing comes before releasing: an open group still has to be copied out, and the
          // drawing target must be switched back before its bitmap goes.
          EndGroup();
          if (group_) releaseOffscreen(group_);
          group_ = nullptr;
          return;
        case kShapeFill:
        case kShapeFrame:
        case kShapeInvert: {
          const Rect r = AreaOperand();
          ++p_;  // d: carried by the data, never used
          if (word == kShapeFill) fillRect(r);
          else if (word == kShapeFrame) frameRect(r);
          else invertRect(r);
          break;
        }
        case kShapeLine:
        case kShapeDots: {
          int32_t x1, y1, x2, y2;
          Point(&x1, &y1);
          Point(&x2, &y2);
          if (word == kShapeLine) drawLine(x1, y1, x2, y2);
          else drawDottedLine(x1, y1, x2, y2);
          break;
        }
        case kShapeMain:
        case kShapeFLabel:
        case kShapeGLabel:
        case kShapeMainStacked:
          Label(word);
          break;
        case kShapeBitmap: {
          int32_t x, y;
          Point(&x, &y);
          drawBitmap(static_cast<uint16_t>(*p_++), x, y);
          break;
        }
        case kShapeForeground:
          setForeColour(Colour(*p_++));
          break;
        case kShapeBackground:
          setBackColour(Colour(*p_++));
          break;
        case kShapeTextColour:
          setTextColour(Colour(*p_++));
          break;
        case kShapeIf:
          if (!Condition()) Skip(true);
          break;
        case kShapeElse:
          Skip(false);  // the true branch ran: pass over the else part
          break;
        case kShapeGroup:
          Group();
          break;
        case kShapeGroupEnd:
          EndGroup();
          break;
        default:  // kShapeNop, kShapeEndIf and unknown words take no operands
          break;
      }
    }
  }

 private:
  void ResetOrigin() {
    ox_ = o_.left;
    oy_ = o_.top;
  }

  Rect AreaOperand() {
    const Rect r = ShapeAreaRect(p_, o_, ox_, oy_, factor_);
    p_ += 4;
    return r;
  }

  void Point(int32_t* x, int32_t* y) {
    *x = p_[0] * factor_ + ox_;
    *y = p_[1] * factor_ + oy_;
    p_ += 2;
  }

  // Null without a colour table; Colour then yields 0, and both the light and the dark test fail.
  const SkinColour* Entry(int16_t spec) const {
    return colours_ ? &colours_[ShapeColourIndex(spec, keyColour_)] : nullptr;
  }

  ColourValue Colour(int16_t spec) const {
    const SkinColour* c = Entry(spec);
    return c ? ToColourValue(*c) : 0;
  }

  // Light and dark are not opposites. A grey of 129 has luminance 129 * 65535 >> 16 = 128, so it
  // fails both tests and either one takes the else part. An unknown condition counts as false.
  bool Condition() {
    switch (*p_++) {
      case kShapeIfLight: {
        const SkinColour* c = Entry(*p_++);
        return c && IsLight(*c);
      }
      case kShapeIfDark: {
        const SkinColour* c = Entry(*p_++);
        return c && IsDark(*c);
      }
      case kShapeIfPressed:
        return pressed_;
      case kShapeIfNotPressed:
        return !pressed_;
      default:
        return false;
    }
  }

  // Word by word, operands not interpreted. A false condition stops after the
  // first else or end-if of its own level; an else part after its end-if.
  // The end word stops every scan and is left for the main loop.
  void Skip(bool stopAtElse) {
    // Counts the ifs opened inside the skipped part. In "if, if, else, end-if, else" with the
    // outer condition false, the inner else is met at depth 1 and passed over, and the scan stops
    // after the second else at depth 0.
    int depth = 0;
    while (*p_ != kShapeEnd) {
      const int16_t word = *p_++;
      if (word == kShapeIf) {
        ++depth;
      } else if (word == kShapeEndIf) {
        if (depth == 0) return;
        --depth;
      } else if (word == kShapeElse && depth == 0 && stopAtElse) {
        return;
      }
    }
  }

  void Label(int16_t word) {
    const Rect r = ShapeLabelRect(p_, ox_, oy_, factor_);
    const auto font = static_cast<uint8_t>(p_[4]);
    const auto glyphs = static_cast<uint8_t>(p_[5]);
    // Moves on before the key test, so that a background passes over a label's six operands too.
    p_ += 6;
    if (!key_) return;  // labels belong to key shapes
    switch (word) {
      case kShapeMain:
        drawLabel(font, glyphs, key_->labels[0], r);
        break;
      case kShapeMainStacked:
        drawStackedLabel(font, glyphs, key_->labels[0], r);
        break;
      case kShapeFLabel:
        if (key_->labelLayout & kKeyShowsF) {
          // The f-shifted label clears its rectangle first; the g-shifted one is drawn over what
          // is there.
          eraseRect(r);
          drawLabel(font, glyphs, key_->labels[1], r);
        }
        break;
      default:
        if (key_->labelLayout & kKeyShowsG) drawLabel(font, glyphs, key_->labels[2], r);
        break;
    }
  }

  // The bitmap of an offscreen group is copied to the screen where the group
  // started; a later group start repeats the copy and passes over its group.
  void Group() {
    const int32_t px = p_[0] * factor_, py = p_[1] * factor_;
    const int32_t sx = p_[2] * factor_, sy = p_[3] * factor_;
    p_ += 4;
    // A background opens no bitmap: the words inside the group draw straight on the current
    // target.
    if (!key_) return;
    // group_ stays set after its group has ended, until the end word, so a program gets one bitmap
    // at most. EndGroup copies it here only if that group is still open; otherwise it just resets
    // the origin. The scan then passes the new group's end word but stops at the program's.
    if (group_) {
      EndGroup();
      while (*p_ != kShapeEnd && *p_++ != kShapeGroupEnd) {
      }
      return;
    }
    groupX_ = o_.left + px;
    groupY_ = o_.top + py;
    groupW_ = sx;
    groupH_ = sy;
    Status status = ERR_NONE;
    group_ = createOffscreen(sx, sy, &status);
    if (!group_) {
      ResetOrigin();
      return;
    }
    Retarget(group_, &screen_);
    inGroup_ = true;
    // The origin moves to (O.left + p.x, O.top + p.y), which is the bitmap's
    // own corner: the group draws what it would draw there on the screen.
    ox_ = 0;
    oy_ = 0;
  }

  void EndGroup() {
    if (!inGroup_) {
      if (key_) ResetOrigin();
      return;
    }
    HostSurface* unused = nullptr;
    // The previous target must be back in place first, or the bitmap would be copied onto itself.
    Retarget(screen_, &unused);
    inGroup_ = false;
    copyBitmap(group_, Rect{0, 0, groupW_, groupH_}, groupX_, groupY_);
    ResetOrigin();
  }

  // Switching targets forgets the selected colours; the program's stay.
  void Retarget(HostSurface* target, HostSurface** previous) {
    const ColourValue fore = foreColour(), back = backColour(), text = textColour();
    *previous = setTarget(target);
    setForeColour(fore);
    setBackColour(back);
    setTextColour(text);
  }

  const int16_t* p_;
  Rect o_;
  const SkinColour* colours_;
  const ShapeKey* key_;
  bool pressed_;
  int32_t factor_ = 1;
  uint32_t keyColour_ = 0;
  int32_t ox_ = 0, oy_ = 0;
  HostSurface* group_ = nullptr;
  HostSurface* screen_ = nullptr;
  bool inGroup_ = false;
  int32_t groupX_ = 0, groupY_ = 0, groupW_ = 0, groupH_ = 0;
};

}  // namespace

// The operand's w and h move the right and bottom edges, so zeros with x and y of 0 give the
// origin rectangle itself. For origin {10, 20, 50, 60}, operand {2, 3, -4, -6} and factor 2, the
// origin point (10, 20) gives {14, 26, 46, 54}. Inside a group the point is (0, 0), which shifts
// the same shape to {4, 6, 36, 34}.
Rect ShapeAreaRect(const int16_t operand[4], const Rect& origin, int32_t originX, int32_t originY, int32_t factor) {
  const int32_t x = operand[0] * factor, y = operand[1] * factor;
  const int32_t w = operand[2] * factor, h = operand[3] * factor;
  const int32_t dx = originX - origin.left, dy = originY - origin.top;
  return {x + origin.left + dx, y + origin.top + dy, x + w + origin.right + dx, y + h + origin.bottom + dy};
}

// Here w and h are a true size: {2, 3, 10, 5} at point (10, 20) with factor 2 gives {14, 26, 34,
// 36}.
Rect ShapeLabelRect(const int16_t operand[4], int32_t originX, int32_t originY, int32_t factor) {
  const int32_t x = operand[0] * factor + originX, y = operand[1] * factor + originY;
  return {x, y, x + operand[2] * factor, y + operand[3] * factor};
}

// Index 5 lightened is entry 18 and darkened entry 31. A key colour of 14 darkened would be 40 and
// is held at 38, the last entry, so the result can index the table unchecked.
uint32_t ShapeColourIndex(int16_t spec, uint32_t keyColour) {
  uint32_t index = (spec & kShapeKeyColour) ? keyColour : static_cast<uint32_t>(spec & kShapeIndexMask);
  if ((spec & kShapeShadeMask) == kShapeLighter) index += kSchemeLighter;
  else if ((spec & kShapeShadeMask) == kShapeDarker) index += kSchemeDarker;
  return index < kSchemeEntries ? index : kSchemeEntries - 1;
}

void runShapeProgram(const int16_t* program, const Rect& origin, const SkinColour* colours, const ShapeKey* key,
                     bool pressed) {
  if (!program) return;
  Interpreter(program, origin, colours, key, pressed, LayoutScaleClass()).Run();
}

void runShapeProgramInClass(const int16_t* program, const Rect& origin, const SkinColour* colours,
                            int32_t scaleClass) {
  if (!program) return;
  Interpreter(program, origin, colours, nullptr, false, scaleClass).Run();
}
