/*
 * Shows a row of text panes in the status bar and lets update handlers change them by index.
 * CStatusBar checks the index and forwards to a CStatusPane, which holds the text, style and width
 * and paints itself; CPaneStrip places the panes from their size hints. The bar and the strip hold
 * the same pane pointers in the same order, so both lists must be replaced together. A change of
 * width needs a new Arrange, while a change of text needs only a repaint. OnUpdateCmdUI wraps each
 * pane in a CPaneCmdUI, whose calls come back through the bar's own setters.
 */
#include "platform/CStatusBar.h"

#include "platform/AfxIds.h"
#include "platform/QtWindowRects.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

// One pane: a text painted inside an optional sunken border. The text is repainted only when
// asked, so a pane can hold a text it does not show yet.
class CStatusPane : public QFrame {
public:
    CStatusPane(UINT nID, std::string text, QWidget* parent)
        : QFrame(parent), m_nID(nID), m_text(std::move(text)) {
        ShowText(m_shown, m_text);
        SetStyle(SBPS_NORMAL);
    }

    UINT Id() const { return m_nID; }
    const std::string& Text() const { return m_text; }
    // The painted copy changes at once even without a repaint, so a paint that comes for another
    // reason already shows the new text.
    void SetText(const std::string& text, bool repaintSoon) {
        m_text = text;
        ShowText(m_shown, m_text);
        if (repaintSoon)
            update();
        else
            m_bPending = true;
    }
    // A text stored without repainting shows the next time the bar repaints a pane.
    void ShowPending() {
        if (!m_bPending) return;
        m_bPending = false;
        update();
    }
    UINT Style() const { return m_nStyle; }
    void SetStyle(UINT style) {
        m_nStyle = style;
        if (style & SBPS_NOBORDERS)
            setFrameStyle(QFrame::NoFrame);
        else
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        // The border is part of the size hint, so a style change can alter the pane's outer size.
        updateGeometry();
        update();
    }
    void SetWidthTemplate(const std::string& text) {
        m_nContentWidth = fontMetrics().horizontalAdvance(QString::fromStdString(text));
        updateGeometry();
    }
    void SetFixedContentWidth(int width) {
        m_nContentWidth = width;
        updateGeometry();
    }
    int ContentWidth() const { return m_nContentWidth; }
    void SetId(UINT nID) { m_nID = nID; }

    QSize sizeHint() const override {
        // The content width leaves out padding and border. With a content width of 40 and a border
        // of 1, the pane is 40 + 2 * (1 + 1) = 44 pixels wide; without a border it is 42.
        return QSize(m_nContentWidth + 2 * (kPadding + frameWidth()),
                     fontMetrics().height() + 2 * (kPadding + frameWidth()));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        // The border is drawn before this test, so a disabled pane keeps its frame and loses only
        // its text.
        if (m_nStyle & SBPS_DISABLED) return;
        QPainter painter(this);
        const QRect inside = contentsRect().adjusted(kPadding, 0, -kPadding, 0);
        painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_shown);
    }

private:
    // The frame number and the rate change with every frame during playback: a plain text is
    // written over the characters of the last one, so that once the string has room for it no
    // text costs an allocation.
    static void ShowText(QString& shown, const std::string& text) {
        const auto size = static_cast<qsizetype>(text.size());
        const bool plain = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters and need real decoding; below
        // that, one byte is one QChar.
        if (!plain) {
            shown = QString::fromStdString(text);
            return;
        }
        // Writing into a string shared with another QString would make Qt copy it first, so a
        // shared or too small one is replaced here. An 8-character text reserves 16, and later
        // plain texts of up to 16 characters fit without a new buffer.
        if (!shown.isDetached() || shown.capacity() < size) {
            shown = QString();
            shown.reserve(std::max<qsizetype>(size, 16));
        }
        shown.resize(size);
        QChar* out = shown.data();
        for (qsizetype i = 0; i < size; ++i)
            out[i] = QLatin1Char(text[static_cast<size_t>(i)]);
    }

    static constexpr int kPadding = 1;
    UINT m_nID;
    std::string m_text;
    QString m_shown; // m_text as painted
    UINT m_nStyle = SBPS_NORMAL;
    int m_nContentWidth = 0;
    bool m_bPending = false;
};

// The panes side by side from the left at their own widths. A window too narrow for them all
// cuts the last ones off rather than squeezing every pane.
class CPaneStrip : public QWidget {
public:
    explicit CPaneStrip(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void SetPanes(std::vector<CStatusPane*> panes) {
        m_panes = std::move(panes);
        updateGeometry();
        // A new set of panes need not change the strip's own size, and then no resize event would
        // place them.
        Arrange();
    }
    QSize sizeHint() const override {
        int width = 0, height = 0;
        for (const CStatusPane* pane : m_panes) {
            width += pane->sizeHint().width() + kGap;
            height = std::max(height, pane->sizeHint().height());
        }
        return QSize(width, height);
    }
    // A minimum width of 0 lets the window become narrower than the sum of the panes.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
    void Arrange() {
        int x = 0;
        for (CStatusPane* pane : m_panes) {
            const QSize hint = pane->sizeHint();
            // The pane is centred vertically: in a strip 24 high, a pane 20 high starts at y = 2.
            // The width is the hint's even where it runs past the strip's right edge.
            pane->setGeometry(x, (height() - hint.height()) / 2, hint.width(), hint.height());
            x += hint.width() + kGap;
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }

private:
    static constexpr int kGap = 2;
    std::vector<CStatusPane*> m_panes;
};

CStatusBar::CStatusBar() {
    setSizeGripEnabled(true);
    m_strip = new CPaneStrip(this);
    addWidget(m_strip, 1);
}

CStatusBar::~CStatusBar() = default;

bool CStatusBar::SetIndicators(const std::vector<Indicator>& indicators) {
    // The strip's list still points to the deleted panes until SetPanes replaces it below, so
    // nothing in between may lay out or measure the strip.
    for (CStatusPane* pane : m_panes)
        delete pane;
    m_panes.clear();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen to ask, 1024 stands in, which gives a separator pane of 256 pixels; a screen
    // 1920 wide gives 480.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    for (const Indicator& indicator : indicators) {
        auto* pane = new CStatusPane(indicator.nID, indicator.text, m_strip);
        if (indicator.nID == ID_SEPARATOR)
            pane->SetFixedContentWidth(screenWidth / 4);
        else
            pane->SetWidthTemplate(indicator.text);
        m_panes.push_back(pane);
    }
    m_strip->SetPanes(m_panes);
    return true;
}

int CStatusBar::CommandToIndex(UINT nID) const {
    // When several panes share an ID, the leftmost one is found.
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i]->Id() == nID) return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const {
    // The 0 for an index out of range equals ID_SEPARATOR, so a caller that must tell them apart
    // has to check the index itself.
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)]->Id() : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT nStyle) {
    if (index >= 0 && index < GetCount()) m_panes[static_cast<size_t>(index)]->SetStyle(nStyle);
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)]->Style() : 0;
}

BOOL CStatusBar::SetPaneText(int index, const std::string& text, BOOL bUpdate) {
    if (index < 0 || index >= GetCount()) return FALSE;
    m_panes[static_cast<size_t>(index)]->SetText(text, bUpdate != FALSE);
    // One updating call also brings out texts stored earlier in other panes: after pane 1 is set
    // without an update, setting pane 2 with one repaints both.
    if (bUpdate)
        for (CStatusPane* pane : m_panes)
            pane->ShowPending();
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)]->Text()
                                            : std::string();
}

void CStatusBar::GetPaneInfo(int index, UINT& nID, UINT& nStyle, int& cxWidth) const {
    // With an index out of range the caller's three variables keep what they held.
    if (index < 0 || index >= GetCount()) return;
    const CStatusPane* pane = m_panes[static_cast<size_t>(index)];
    nID = pane->Id();
    nStyle = pane->Style();
    cxWidth = pane->ContentWidth();
}

void CStatusBar::SetPaneInfo(int index, UINT nID, UINT nStyle, int cxWidth) {
    if (index < 0 || index >= GetCount()) return;
    CStatusPane* pane = m_panes[static_cast<size_t>(index)];
    pane->SetId(nID);
    // SetStyle repaints and asks for a new layout each time, so an unchanged style is left alone.
    if (pane->Style() != nStyle) pane->SetStyle(nStyle);
    if (pane->ContentWidth() == cxWidth) return;
    pane->SetFixedContentWidth(cxWidth);
    m_strip->updateGeometry();
    // The strip may keep its size when one pane's width changes, so the panes to the right are
    // moved here directly.
    m_strip->Arrange();
}

int CStatusBar::GetTextExtent(const std::string& text) const {
    // Measured as the panes measure their own templates, in the font they draw with.
    const QFontMetrics metrics = m_panes.empty() ? fontMetrics() : m_panes.front()->fontMetrics();
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

QWidget* CStatusBar::GetPaneWidget(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)] : nullptr;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    // Panes are never disabled for want of a handler: labels keep their text.
    for (int i = 0; i < GetCount(); ++i) {
        // The state object lives for one pane's update only; what it changes is kept in the pane.
        CPaneCmdUI state(*this, i);
        state.DoUpdate(target, FALSE);
    }
}

void CStatusBar::GetWindowRect(CRect* rect) const {
    *rect = WindowRectOf(*this);
}

void CStatusBar::GetClientRect(CRect* rect) const {
    *rect = ClientRectOf(*this);
}

BOOL CStatusBar::IsWindowVisible() const {
    return isVisible() ? TRUE : FALSE;
}

CPaneCmdUI::CPaneCmdUI(CStatusBar& bar, int index) : m_bar(bar) {
    m_nID = bar.GetItemID(index);
    m_nIndex = static_cast<UINT>(index);
}

void CPaneCmdUI::DoEnable(bool on) {
    const int index = static_cast<int>(m_nIndex);
    const UINT style = m_bar.GetPaneStyle(index);
    // Only the disabled bit changes. A borderless pane, 0x0100, becomes 0x04000100 when disabled
    // and returns to 0x0100 when enabled.
    const UINT wanted = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
    if (wanted != style) m_bar.SetPaneStyle(index, wanted);
}

void CPaneCmdUI::DoSetText(const std::string& text) {
    m_bar.SetPaneText(static_cast<int>(m_nIndex), text, TRUE);
}
