#pragma once

#include <QWidget>

class MySearchBar;
class SearchContent;

// The search field over the result area, 16 apart. Every change of the
// text goes to the screen's SearchBloc.
class SearchForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int fieldGap = 16;

    // Construct it below the scope that provides the SearchBloc.
    explicit SearchForm(QWidget *parent);
    ~SearchForm() override;

    MySearchBar *searchBar() const { return m_searchBar; }
    SearchContent *content() const { return m_content; }

private:
    MySearchBar *m_searchBar = nullptr;
    SearchContent *m_content = nullptr;
};
