#include "vkSemaphoreCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int LightSize = 12;

// A 12 x 12 plate with two lamps one above the other: red on top, green below;
// one of them lit, the other dark.
QPixmap lightPicture(bool greenLit) {
    QPixmap picture(LightSize, LightSize);
    picture.fill(QColor(64, 64, 64));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect upper(3, 0, 6, 6);
    const QRect lower(3, 6, 6, 6);
    painter.setBrush(greenLit ? QColor(96, 0, 0) : QColor(255, 0, 0));
    painter.drawEllipse(upper);
    painter.setBrush(greenLit ? QColor(0, 255, 0) : QColor(0, 80, 0));
    painter.drawEllipse(lower);
    if (!greenLit) {
        // The highlight of the lit red lamp.
        painter.setBrush(QColor(255, 255, 0));
        painter.drawEllipse(QRect(4, 1, 2, 2));
    }
    return picture;
}

const QPixmap& greenLight() {
    static const QPixmap picture = lightPicture(true);
    return picture;
}

const QPixmap& redLight() {
    static const QPixmap picture = lightPicture(false);
    return picture;
}

} // namespace

vkSemaphoreCheckBox::vkSemaphoreCheckBox(QWidget* parent, const char* name, Qt::WindowFlags f)
    : QFrame(parent, f), m_layout(new QHBoxLayout(this)), m_label(new QLabel(this)), m_chechBox(new QCheckBox(this)) {
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(3);

    m_label->setObjectName(QStringLiteral("m_label"));
    m_label->setMinimumSize(LightSize, LightSize);
    m_label->setMaximumSize(LightSize, LightSize);
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_chechBox->setObjectName(QStringLiteral("m_chechBox"));
    m_chechBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);

    m_layout->addWidget(m_label);
    m_layout->addWidget(m_chechBox);
    // The tab order a form sets for the frame must reach the box that takes the focus.
    setFocusPolicy(m_chechBox->focusPolicy());
    setFocusProxy(m_chechBox);
    // Connected before any owner's slot, so those already see the new light.
    connect(m_chechBox, &QCheckBox::clicked, this, &vkSemaphoreCheckBox::onClicked);
    updateLight();
}

vkSemaphoreCheckBox::~vkSemaphoreCheckBox() {
    // The check box, the label, then the layout.
    delete m_chechBox;
    delete m_label;
    delete m_layout;
}

bool vkSemaphoreCheckBox::isChecked() const {
    return m_chechBox->checkState() != Qt::Unchecked;
}

void vkSemaphoreCheckBox::setChecked(bool aChecked) {
    m_chechBox->setChecked(aChecked);
    updateLight();
}

void vkSemaphoreCheckBox::updateLight() {
    m_label->setPixmap(isChecked() ? greenLight() : redLight());
}

void vkSemaphoreCheckBox::onClicked() {
    updateLight();
}
