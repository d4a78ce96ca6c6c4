'use strict';
// Asks for the password of a protected document.
class ViewerPasswordPrompt {
  constructor(element) { this.element = element; }
  ask(invalid) {
    return new Promise((resolve) => {
      this.element.textContent = '';
      const text = document.createElement('p');
      text.textContent = viewerStrings.get(invalid ? 'passwordInvalid' : 'passwordPrompt');
      const input = document.createElement('input');
      input.type = 'password';
      const submit = document.createElement('button');
      submit.textContent = viewerStrings.get('passwordSubmit');
      submit.addEventListener('click', () => {
        this.element.hidden = true;
        resolve(input.value);
      });
      this.element.append(text, input, submit);
      this.element.hidden = false;
    });
  }
}
