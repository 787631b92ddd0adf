// The colour conversion of both pictures: the Colour submenu, the stored "colour" setting and the
// command line's --colour.
#include "document/OstrandDoc.h"

#include "app/OstrandApp.h"
#include "colour/ColourChoice.h"
#include "platform/CCmdUI.h"
#include "resources/Resource.h"

#include <mutex>

namespace {

constexpr const char kColourSetting[] = "colour";

// The items of the Colour submenu follow ColourChoices() from ID_VIEW_COLOUR_BUILTIN on.
std::optional<ColourChoice> ChoiceOf(UINT nID) {
    const auto choices = ColourChoices();
    if (nID < ID_VIEW_COLOUR_BUILTIN || nID - ID_VIEW_COLOUR_BUILTIN >= choices.size())
        return std::nullopt;
    return choices[nID - ID_VIEW_COLOUR_BUILTIN].choice;
}

static_assert(ID_VIEW_COLOUR_BT2020FULL - ID_VIEW_COLOUR_BUILTIN + 1 == kColourChoiceCount);

} // namespace

// The command line's choice for this run, else the stored one; a stored name that is none of the
// choices falls back to Built-in, as no choice at all does. An unknown name on the command line
// never gets here: start-up ends with an error first.
void COstrandDoc::TakeStartColour(const COstrandCommandLineInfo& info, const std::string& section) {
    std::optional<ColourChoice> chosen = info.m_paramColour;
    if (!chosen)
        if (COstrandApp* app = GetOstrandApp())
            chosen = ColourChoiceNamed(app->GetProfileString(section, kColourSetting, ""));
    m_bColourChosen = chosen.has_value();
    m_seq.m_colour = chosen.value_or(ColourChoice::Builtin);
}

void COstrandDoc::ChooseColour(ColourChoice choice) {
    m_bColourChosen = true;
    if (COstrandApp* app = GetOstrandApp())
        app->WriteProfileString(app->m_strRegKey, kColourSetting, InfoOf(choice).name);
    if (m_seq.m_colour == choice) return;
    {
        // The playback thread reads the choice at every composition; the frame lock keeps this
        // composition from overlapping its own.
        std::scoped_lock lock(m_seq.m_frameLock);
        m_seq.m_colour = choice;
        if (m_seq.m_bReady || m_seq.m_bPlaying) m_seq.Compose();
    }
    if (m_seq.m_bReady || m_seq.m_bPlaying) ::SendMessage(m_seq.m_hViewWnd, WM_USER, 0, 0);
}

void COstrandDoc::OnViewColour(UINT nID) {
    if (const std::optional<ColourChoice> choice = ChoiceOf(nID)) ChooseColour(*choice);
}

void COstrandDoc::OnUpdateViewColour(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(ChoiceOf(pCmdUI->m_nID) == ColourChoice(m_seq.m_colour) ? 1 : 0);
}
