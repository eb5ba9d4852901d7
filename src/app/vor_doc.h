// CVorDoc: the one document. It carries nothing: every piece of the analysis
// lives with the view, and nothing is saved through the document.
#pragma once

class CVorDoc {
public:
    bool OnNewDocument() { return true; }
    void DeleteContents() {}
};
